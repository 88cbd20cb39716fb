/*
 * Maps a POSIX locale name to a 16-bit language identifier, and such an identifier to the locale
 * text recorded with a database. The steps are independent: systemDefaultLanguageId picks an
 * environment variable, languageIdForLocaleName parses its value, and localeTextForLanguage
 * searches the text table. Unknown input leads to US English or the general text and not to an
 * error.
 */
#include "DaoLocale.h"

#include <cstdlib>
#include <string_view>

namespace mibdb {
namespace {

// The build stores just the LANGID of the text and later looks the text up by it. An entry's
// LANGID must therefore have the entry's own primaryLanguage as its low byte, or another text
// would be read back.
struct LocaleEntry {
    std::uint8_t primaryLanguage;
    const char* text;
};

// Chinese (0x04) is decided apart; every language not listed gets the general text.
constexpr LocaleEntry kLocales[] = {
    {0x01, ";LANGID=0x0401;CP=1256;COUNTRY=0;"}, // Arabic
    {0x05, ";LANGID=0x0405;CP=1250;COUNTRY=0;"}, // Czech
    {0x08, ";LANGID=0x0408;CP=1253;COUNTRY=0;"}, // Greek
    {0x0A, ";LANGID=0x040A;CP=1252;COUNTRY=0;"}, // Spanish
    {0x0B, ";LANGID=0x040B;CP=1252;COUNTRY=0;"}, // Finnish
    {0x0D, ";LANGID=0x040D;CP=1255;COUNTRY=0;"}, // Hebrew
    {0x0E, ";LANGID=0x040E;CP=1250;COUNTRY=0;"}, // Hungarian
    {0x0F, ";LANGID=0x040F;CP=1252;COUNTRY=0;"}, // Icelandic
    {0x11, ";LANGID=0x0411;CP=932;COUNTRY=0;"},  // Japanese
    {0x12, ";LANGID=0x0412;CP=949;COUNTRY=0;"},  // Korean
    {0x13, ";LANGID=0x0413;CP=1252;COUNTRY=0;"}, // Dutch
    {0x14, ";LANGID=0x0414;CP=1252;COUNTRY=0;"}, // Norwegian
    {0x15, ";LANGID=0x0415;CP=1250;COUNTRY=0;"}, // Polish
    {0x19, ";LANGID=0x0419;CP=1251;COUNTRY=0;"}, // Russian
    {0x1D, ";LANGID=0x041D;CP=1252;COUNTRY=0;"}, // Swedish
    {0x1E, ";LANGID=0x041E;CP=874;COUNTRY=0;"},  // Thai
    {0x1F, ";LANGID=0x041F;CP=1254;COUNTRY=0;"}, // Turkish
    {0x24, ";LANGID=0x0424;CP=1250;COUNTRY=0"},  // Slovenian (no closing ";")
};

constexpr const char* kChinesePrc = ";LANGID=0x0804;CP=936;COUNTRY=0;";
constexpr const char* kChineseTaiwan = ";LANGID=0x0404;CP=950;COUNTRY=0;";
constexpr const char* kGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0;";

// ISO 639 language codes and the primary language and default sublanguage they stand for.
struct PosixLanguage {
    const char* code;
    std::uint16_t languageId;
};

constexpr PosixLanguage kPosixLanguages[] = {
    {"ar", 0x0401}, {"cs", 0x0405}, {"de", 0x0407}, {"el", 0x0408}, {"en", 0x0409}, {"es", 0x040A}, {"fi", 0x040B},
    {"fr", 0x040C}, {"he", 0x040D}, {"hu", 0x040E}, {"is", 0x040F}, {"it", 0x0410}, {"ja", 0x0411}, {"ko", 0x0412},
    {"nl", 0x0413}, {"nb", 0x0414}, {"nn", 0x0814}, {"no", 0x0414}, {"pl", 0x0415}, {"pt", 0x0416}, {"ru", 0x0419},
    {"sv", 0x041D}, {"th", 0x041E}, {"tr", 0x041F}, {"sl", 0x0424},
};

// Chinese sublanguages by country.
struct ChineseCountry {
    const char* country;
    std::uint16_t languageId;
};

constexpr ChineseCountry kChineseCountries[] = {
    {"TW", 0x0404}, {"CN", 0x0804}, {"HK", 0x0C04}, {"SG", 0x1004}, {"MO", 0x1404},
};

} // namespace

// Many identifiers share one text, so the LANGID in the result may differ from the argument:
// 0x0814 has low byte 0x14 and gives the text with 0x0414, while German 0x0407 is not listed and
// gives the general text with 0x0409.
std::string localeTextForLanguage(std::uint16_t languageId)
{
    const std::uint8_t primary = languageId & 0xFF;
    if (primary == 0x04) {
        const std::uint8_t high = languageId >> 8;
        // 8 is the high byte of 0x0804 (CN) and 16 that of 0x1004 (SG). Others, such as 0x0C04
        // (HK, high byte 12), get the Taiwan text.
        return (high == 8 || high == 16) ? kChinesePrc : kChineseTaiwan;
    }
    for (const LocaleEntry& e : kLocales) {
        if (e.primaryLanguage == primary)
            return e.text;
    }
    return kGeneral;
}

// Comparison is exact and case-sensitive. Names such as "C" or "POSIX" match no entry and give
// 0x0409.
std::uint16_t languageIdForLocaleName(const std::string& localeName)
{
    std::string_view name(localeName);
    // Cuts off the encoding and the modifier: "zh_TW.Big5" becomes "zh_TW" and "de_DE@euro"
    // becomes "de_DE". When neither is present, find_first_of gives npos and substr keeps the
    // whole name.
    name = name.substr(0, name.find_first_of(".@"));
    std::string_view language = name.substr(0, name.find('_'));
    std::string_view country;
    if (size_t us = name.find('_'); us != std::string_view::npos)
        country = name.substr(us + 1);
    if (language == "zh") {
        for (const ChineseCountry& c : kChineseCountries) {
            if (country == c.country)
                return c.languageId;
        }
        // Chinese without a country, or with one not listed, is taken as the PRC form.
        return 0x0804;
    }
    for (const PosixLanguage& l : kPosixLanguages) {
        if (language == l.code)
            return l.languageId;
    }
    return 0x0409;
}

std::uint16_t systemDefaultLanguageId()
{
    // This is the POSIX order of precedence. The first variable that is set decides alone: with
    // LC_ALL=C the result is 0x0409 even if LANG names a listed language.
    for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* value = std::getenv(var);
        // A variable set to an empty string counts as unset, and the search goes on.
        if (value && *value)
            return languageIdForLocaleName(value);
    }
    return 0x0409;
}

} // namespace mibdb
