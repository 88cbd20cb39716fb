/*
 * Moves values between the stored settings and the controls or dialog choices that show them. The
 * load functions fill a control from a sub-key, and the save functions write its text back. For
 * histories and user names the store is changed first and reports what it did; ApplyChange then
 * repeats that change in the open list, so list and store stay in step without a reload. Fonts and
 * colours are stored per view and may be absent, which the loaders report as false.
 */
#include "RegistryControls.h"

#include <mib/appwindows/core/CompilerSettings.h>
#include <plat/Fonts.h>
#include <plat/QtText.h>

#include <QComboBox>
#include <QLineEdit>

namespace appwindows {

void LoadControlText(QLineEdit* edit, const std::string& subKey)
{
    edit->setText(plat::toQ(appwindows::ReadKeyValue(subKey, appwindows::kCurrentValue)));
}

void SaveControlText(QLineEdit* edit, const std::string& subKey)
{
    appwindows::WriteKeyValue(subKey, appwindows::kCurrentValue, plat::fromQ(edit->text()));
}

void LoadEditValue(QLineEdit* edit, const std::string& subKey, const std::string& value)
{
    edit->setText(plat::toQ(appwindows::ReadKeyValue(subKey, value)));
}

void SaveEditValue(QLineEdit* edit, const std::string& subKey, const std::string& value)
{
    appwindows::WriteKeyValue(subKey, value, plat::fromQ(edit->text()));
}

void LoadComboHistory(QComboBox* combo, const std::string& subKey, appwindows::HistoryLimits limits)
{
    combo->clear();
    for (const std::string& t : appwindows::ReadHistory(subKey, limits))
        combo->addItem(plat::toQ(t));
    // Set after the list is filled: adding the first item to an empty combo box makes it current
    // and would overwrite the text.
    combo->setEditText(plat::toQ(appwindows::ReadKeyValue(subKey, appwindows::kCurrentValue)));
}

namespace {

void ApplyChange(QComboBox* combo, const appwindows::HistoryChange& change, const QString& text)
{
    if (!change.added)
        return;
    // Changing or adding an item can alter the edit field, so what the user sees is noted first
    // and put back afterwards.
    const QString shown = combo->currentText();
    if (change.replacedFirst && combo->count() > 0)
        combo->setItemText(0, text);
    else
        combo->addItem(text);
    combo->setEditText(shown);
}

} // namespace

void SaveComboHistory(QComboBox* combo, const std::string& subKey, appwindows::HistoryLimits limits)
{
    const QString text = combo->currentText();
    ApplyChange(combo, appwindows::SaveHistory(subKey, plat::fromQ(text), limits), text);
}

void LoadUserList(QComboBox* combo, const std::string& subKey)
{
    combo->clear();
    for (const std::string& n : appwindows::ReadUserNames(subKey))
        combo->addItem(plat::toQ(n));
    combo->setEditText(plat::toQ(appwindows::ReadKeyValue(subKey, appwindows::kUserValue)));
}

void SaveUserName(QComboBox* combo, const std::string& subKey)
{
    const QString text = combo->currentText();
    ApplyChange(combo, appwindows::SaveUserName(subKey, plat::fromQ(text)), text);
}

bool LoadFontSetting(TFontChoice& dialog, const std::string& view)
{
    const std::optional<appwindows::StoredFont> f = appwindows::ReadFontSetting(view);
    if (!f)
        return false;
    // A design name ("MS Sans Serif") resolves as the forms' fonts do; a font the user picked is kept.
    QFont font = plat::formFont(f->name, f->height);
    // A positive point size takes the place of the size formFont derived from the height;
    // otherwise the height decides.
    if (f->size > 0)
        font.setPointSize(f->size);
    font.setFixedPitch(f->pitch == 2);
    font.setBold(f->bold);
    font.setItalic(f->italic);
    font.setUnderline(f->underline);
    font.setStrikeOut(f->strikeOut);
    dialog.font = font;
    dialog.color = static_cast<plat::TColor>(f->color);
    return true;
}

void SaveFontSetting(const TFontChoice& dialog, const std::string& view)
{
    const QFont& font = dialog.font;
    appwindows::StoredFont f;
    f.charset = 1; // the default character set
    f.color = static_cast<std::int32_t>(dialog.color);
    // QFont reports -1 for the unit it was not set in, so the other is worked out at 96 pixels per
    // inch. A font of 12 pixels is stored as 12 * 72 / 96 = 9 points.
    const int points = font.pointSize() > 0 ? font.pointSize() : font.pixelSize() * 72 / 96;
    // Stored negative: a font set to 9 points gives 9 * 96 / 72 = 12 pixels, so -12.
    f.height = -(font.pixelSize() > 0 ? font.pixelSize() : points * 96 / 72);
    f.name = plat::fromQ(font.family());
    f.pitch = font.fixedPitch() ? 2 : 0;
    f.size = points;
    f.bold = font.bold();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeOut = font.strikeOut();
    appwindows::WriteFontSetting(view, f);
}

bool LoadColorSetting(plat::TColor& color, const std::string& view)
{
    const std::optional<std::int32_t> c = appwindows::ReadColorSetting(view);
    if (!c)
        return false;
    color = static_cast<plat::TColor>(*c);
    return true;
}

void SaveColorSetting(plat::TColor color, const std::string& view)
{
    appwindows::WriteColorSetting(view, static_cast<std::int32_t>(color));
}

} // namespace appwindows
