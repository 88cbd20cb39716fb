#pragma once
// Appearance overrides from the program's INI file: per component (by object name) captions,
// hints, pictures, hidden state and geometry, from the sections "<prefix> Caption" ... "<prefix>
// Height". The walk visits the root, then depth first every object it owns, in creation order;
// with the application as root it covers the forms the application owns (top-level forms).
#include <string>
#include <vector>

class QObject;

namespace skylane {

enum class IniKind { Caption, Hint, Image, Hidden, Left, Top, Width, Height };

// One operation over the section `section` of the INI file.
void ApplyIni(IniKind kind, QObject* root, const std::string& iniPath, const std::string& section,
              const std::string& programDir);
// The eight operations in order Caption, Hint, Image, Hidden, Left, Top, Width, Height.
void ApplyIniAppearance(QObject* root, const std::string& prefix, const std::string& iniPath,
                        const std::string& programDir);

// The leading decimal number of a text (blanks, optional sign, digits); 0 without digits.
int LeadingNumber(const std::string& text);

} // namespace skylane
