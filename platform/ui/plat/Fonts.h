#pragma once
// Fonts as the forms were designed with them: a design name ("MS Sans Serif", "Arial",
// "Times New Roman", "Courier New") and a pixel height, resolved through one table to a family
// the installation carries with about the same widths, at the same pixel size. A name outside the
// table (a font the user picked in a font dialog) is taken as it is.
#include <QFont>
#include <QString>

#include <string>

namespace plat {

// The forms' common font: "MS Sans Serif" at -11.
constexpr const char* kFormFontName = "MS Sans Serif";
constexpr int kFormFontHeight = 11;

// The installed family that stands for a design font name (the name itself when the table has none).
QString fontFamilyFor(const std::string& name);
// The font for a design name and height in pixels; a negative height (the class library's
// character height in pixels) gives the same pixel size as its positive value.
QFont formFont(const std::string& name = kFormFontName, int height = kFormFontHeight);
// Makes the forms' common font the application's default font (every window, list, status bar
// and message box that sets none of its own). Call once after the QApplication exists.
void useFormFonts();

} // namespace plat
