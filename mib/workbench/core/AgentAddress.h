#pragma once
// The agent address box's rules: which texts may stand in it, and which are addresses.
#include <string>

namespace kelvrin {

// A dotted IPv4 address: four decimal fields, the first 1 to 223, the others 0 to 255 (leading
// zeros allowed).
bool IsValidAgentAddress(const std::string& text);

// The index of the first character that is neither a digit nor "." (-1 when there is none): the
// box refuses a change that brings such a character in.
int FirstRefusedAddressChar(const std::string& text);

} // namespace kelvrin
