#include "plat/Fonts.h"

#include <plat/Text.h>

#include <QApplication>

#include <array>
#include <cstdlib>
#include <string_view>

namespace plat {

namespace {

struct FontSubstitute {
    std::string_view design;
    const char* family;
    QFont::StyleHint hint;
};

// Families from fonts-liberation2 (scripts/deps.sh). Chosen by measuring at 11 px, the forms'
// common size (advance widths in pixels, Qt 6.4, offscreen):
//
//   family                  avg of A-Z a-z   "Message"   "Enter Line Number :"   "Cancel"   10 digits
//   Liberation Sans              6.40            45              81                 34          61
//   DejaVu Sans                  6.79            48              92                 37          70
//   DejaVu Sans Condensed        6.10            43              83                 34          63
//   Liberation Serif             6.19            38              78                 31          55
//   DejaVu Serif                 7.21            49              96                 38          70
//   Liberation Mono              6.60            46             119                 40          66
//   DejaVu Sans Mono             6.62            46             119                 40          66
//
// Liberation Sans is the sans with the narrowest captions and digits of these (DejaVu Sans
// Condensed is narrower only on the long mixed alphabet) and has Arial's widths, which the
// forms' geometry holds; Liberation Serif and Liberation Mono have the widths of Times New Roman
// and Courier New. Croscore's Arimo, Tinos and Cousine measure the same and stand in when
// Liberation is missing.
constexpr std::array<FontSubstitute, 5> kSubstitutes{{
    {"MS Sans Serif", "Liberation Sans", QFont::SansSerif},
    {"Microsoft Sans Serif", "Liberation Sans", QFont::SansSerif},
    {"Arial", "Liberation Sans", QFont::SansSerif},
    {"Times New Roman", "Liberation Serif", QFont::Serif},
    {"Courier New", "Liberation Mono", QFont::TypeWriter},
}};

const FontSubstitute* substituteFor(const std::string& name)
{
    for (const FontSubstitute& s : kSubstitutes)
        if (sameText(name, s.design))
            return &s;
    return nullptr;
}

QStringList fallbacksFor(const char* family)
{
    const std::string_view f = family;
    if (f == "Liberation Sans")
        return {"Liberation Sans", "Arimo", "DejaVu Sans"};
    if (f == "Liberation Serif")
        return {"Liberation Serif", "Tinos", "DejaVu Serif"};
    return {"Liberation Mono", "Cousine", "DejaVu Sans Mono"};
}

} // namespace

QString fontFamilyFor(const std::string& name)
{
    const FontSubstitute* s = substituteFor(name);
    return s ? QString::fromLatin1(s->family) : QString::fromStdString(name);
}

QFont formFont(const std::string& name, int height)
{
    QFont font;
    if (const FontSubstitute* s = substituteFor(name)) {
        font.setFamilies(fallbacksFor(s->family));
        font.setStyleHint(s->hint);
    } else {
        font.setFamily(QString::fromStdString(name));
    }
    font.setPixelSize(height == 0 ? kFormFontHeight : std::abs(height));
    return font;
}

void useFormFonts()
{
    QApplication::setFont(formFont());
}

} // namespace plat
