#pragma once
// The collating-order text recorded with a new MIB database, chosen from the system's default
// language identifier (16 bits: primary language in the low byte; for Chinese the high byte
// tells the PRC/Singapore form from the others).
#include <cstdint>
#include <string>

namespace mibdb {

std::string localeTextForLanguage(std::uint16_t languageId);

// The system default language identifier, derived from the POSIX locale of the process
// (LC_ALL, then LC_COLLATE, then LANG: "zh_CN.UTF-8" gives 0x0804, "de_DE" 0x0407); US English
// (0x0409) when none is set or the language is not known.
std::uint16_t systemDefaultLanguageId();
// The same for one locale name such as "es_ES.UTF-8".
std::uint16_t languageIdForLocaleName(const std::string& localeName);

} // namespace mibdb
