#pragma once
// Arithmetic on texts, for values computed from received rows, and message tables.
#include <cstdint>
#include <string>

namespace devlib {

// The value of an arithmetic text: numbers (with decimal point and exponent), + - * / % with the
// usual precedence, left to right, unary minus and plus, parentheses. Blanks are skipped. A number
// followed by a unit ("5 sec", "12 %") counts as the number, as does a text that starts with a
// number and is no expression ("5 km/h"). A text with no leading number, a broken expression
// ("1+") and a division or remainder by zero give 0.
double EvaluateExpression(const std::string& text);
// The same, false when the text is no expression or divides by zero (`value` is then 0), so a
// caller can leave its target unchanged.
bool TryEvaluateExpression(const std::string& text, double& value);

// One entry of a message table; a table ends at the first entry whose text is empty.
struct MessageEntry {
    int32_t id;
    char text[256];
};

constexpr int32_t CV_MESSAGE_DEFAULT = 2147483647;

// The text of the entry with that id; for CV_MESSAGE_DEFAULT without such an entry, the last
// entry's text; otherwise the empty text of the end entry.
const char* MessageText(const MessageEntry* table, int32_t id);

} // namespace devlib
