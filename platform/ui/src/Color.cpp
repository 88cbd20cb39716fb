/*
 * Converts between TColor numbers and Qt colours. A negative TColor names a system colour, which
 * toQColor looks up in a palette through systemColorRole; other values, apart from clNone and
 * clDefault, hold RGB with red in the lowest byte. fromQColor packs plain RGB only, so a system
 * colour does not survive a round trip.
 */
#include "plat/Color.h"

#include <QGuiApplication>

namespace plat {

QPalette::ColorRole systemColorRole(TColor c)
{
    if (c >= 0)
        return QPalette::NoRole;
    // Only the low byte selects the role: a negative value ending in 0x0F gives 15, Button.
    switch (static_cast<int>(static_cast<std::uint32_t>(c) & 0xFF)) {
    case 0: return QPalette::Mid;             // scroll bar
    case 1: return QPalette::Window;          // desktop background
    case 2: return QPalette::Highlight;       // active caption
    case 3: return QPalette::Mid;             // inactive caption
    case 4: return QPalette::Window;          // menu
    case 5: return QPalette::Base;            // window
    case 6: return QPalette::Shadow;          // window frame
    case 7: return QPalette::WindowText;      // menu text
    case 8: return QPalette::Text;            // window text
    case 9: return QPalette::HighlightedText; // caption text
    case 10: return QPalette::Mid;            // active border
    case 11: return QPalette::Midlight;       // inactive border
    case 12: return QPalette::Dark;           // MDI work space
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;          // button face
    case 16: return QPalette::Dark;            // button shadow
    case 17: return QPalette::PlaceholderText; // grey text
    case 18: return QPalette::ButtonText;
    case 19: return QPalette::WindowText; // inactive caption text
    case 20: return QPalette::Light;      // button highlight
    case 21: return QPalette::Shadow;     // 3D dark shadow
    case 22: return QPalette::Midlight;   // 3D light
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::Window;
    }
}

QColor toQColor(TColor c, const QPalette* palette)
{
    // clNone and clDefault are tested first, or the general cases below would decode them as
    // ordinary colours.
    if (c == clNone)
        return QColor(Qt::transparent);
    const QPalette pal = palette ? *palette : QGuiApplication::palette();
    if (c == clDefault)
        return pal.color(QPalette::Window);
    // Naming the Active group keeps the result independent of the palette's current colour group.
    if (c < 0)
        return pal.color(QPalette::Active, systemColorRole(c));
    const auto v = static_cast<std::uint32_t>(c);
    // 0xFF8000 gives red 0, green 128, blue 255; bits above 23 are ignored.
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

TColor fromQColor(const QColor& c)
{
    // Converts other colour models such as HSV first. Alpha is dropped, so transparent becomes 0,
    // black.
    const QColor rgb = c.toRgb();
    return static_cast<TColor>(static_cast<std::uint32_t>(rgb.red()) | (static_cast<std::uint32_t>(rgb.green()) << 8) |
                               (static_cast<std::uint32_t>(rgb.blue()) << 16));
}

} // namespace plat
