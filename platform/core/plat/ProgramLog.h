#pragma once
// The program's own log: messages that are neither for a window nor for standard error, above all
// the SNMP library's own (a malformed or unexpected datagram, an unknown SNMPv3 user). The file is
// userDir()/<program>.log (0600), begun anew once it passes 1 MB (the older part kept as
// <program>.log.old). Hostile traffic must not fill a disk or a desktop's error log: at most
// kProgramLogLinesPerMinute lines are written a minute, and the next line written says how many
// were left out.
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

inline constexpr std::size_t kProgramLogLinesPerMinute = 60;

// Appends "<date> <time> <text>" (one line; line breaks inside become blanks). Nothing is written,
// and nothing said, when the per-user folder cannot be used.
void writeProgramLog(std::string_view text);
// userDir()/<program>.log; empty when the per-user folder cannot be used.
std::string programLogPath();

} // namespace plat
