#pragma once
// The compiler's settings bound to the controls that show them: histories in combo boxes, texts
// in edits, the SNMPv3 user list, and the fonts and colours of the three views.
#include <mib/appwindows/core/CompilerSettings.h>
#include <plat/Color.h>

#include <QFont>

#include <string>

class QComboBox;
class QLineEdit;

namespace appwindows {

// A font dialog's current choice (the font and its colour).
struct TFontChoice {
    QFont font;
    plat::TColor color = plat::clWindowText;
};

// Value "0" of a sub-key.
void LoadControlText(QLineEdit* edit, const std::string& subKey);
void SaveControlText(QLineEdit* edit, const std::string& subKey);
void LoadEditValue(QLineEdit* edit, const std::string& subKey, const std::string& value);
void SaveEditValue(QLineEdit* edit, const std::string& subKey, const std::string& value);

// A history: the list shows entries "1" to "19", the text is value "0".
void LoadComboHistory(QComboBox* combo, const std::string& subKey, appwindows::HistoryLimits limits = {});
void SaveComboHistory(QComboBox* combo, const std::string& subKey, appwindows::HistoryLimits limits = {});

// The SNMPv3 users under "User Data": the list holds the user names, the text the current user.
void LoadUserList(QComboBox* combo, const std::string& subKey);
void SaveUserName(QComboBox* combo, const std::string& subKey);

// false (and nothing changed) when the view's values are not stored yet.
bool LoadFontSetting(TFontChoice& dialog, const std::string& view);
void SaveFontSetting(const TFontChoice& dialog, const std::string& view);
bool LoadColorSetting(plat::TColor& color, const std::string& view);
void SaveColorSetting(plat::TColor color, const std::string& view);

} // namespace appwindows
