/*
 * Checks agent address texts at two strengths: one test scans for a character that may not stand
 * in the box, so a half-typed "10.0." passes it, while the other demands a complete address.
 */
#include "AgentAddress.h"

#include <vector>

namespace kelvrin {

bool IsValidAgentAddress(const std::string& text)
{
    // Starting with one empty field makes "" and "1..2.3" yield empty fields, which the length
    // check below refuses.
    std::vector<std::string> fields(1);
    for (char c : text) {
        if (c == '.') {
            if (fields.size() == 4)
                return false; // a fifth field
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    if (fields.size() != 4)
        return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        if (f.empty() || f.size() > 10)
            return false;
        long v = 0;
        for (char c : f) {
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        if (i == 0 ? (v < 1 || v > 223) : v > 255)
            return false;
    }
    return true;
}

int FirstRefusedAddressChar(const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '.' || (text[i] >= '0' && text[i] <= '9')))
            return static_cast<int>(i);
    return -1;
}

} // namespace kelvrin
