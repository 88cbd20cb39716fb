/*
 * Evaluates arithmetic texts with a recursive-descent parser and looks up texts in message tables.
 * Parsing goes down from sums (expression) through products (term) and signs (unary) to numbers
 * and parentheses (primary), which gives the usual precedence; the steps share one read position.
 * When the text as a whole is no expression, run falls back to the number at its start, except
 * after a division by zero. A parser serves one text once, because position, depth and flag are
 * not reset for another.
 */
#include "CvExpression.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace devlib {

namespace {

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    // Succeeds only when the parse reaches the end of the text: "2 3" yields 2 but stops at the 3,
    // and so fails. On false, `value` may still hold a partial result.
    bool run(double& value)
    {
        if (expression(value)) {
            skip();
            if (pos_ == s_.size())
                return true;
        }
        // Without the flag, "5 km/0" would fall back to its leading number and give 5.
        return !dividedByZero_ && leadingNumber(value);
    }

private:
    void skip()
    {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_])))
            ++pos_;
    }

    bool expression(double& value)
    {
        if (!term(value))
            return false;
        // Folding each operand in at once gives left-to-right order: "10-4-3" becomes 6, then 3.
        for (;;) {
            skip();
            if (pos_ >= s_.size() || (s_[pos_] != '+' && s_[pos_] != '-'))
                return true;
            char op = s_[pos_++];
            double rhs;
            if (!term(rhs))
                return false;
            value = op == '+' ? value + rhs : value - rhs;
        }
    }

    bool term(double& value)
    {
        if (!unary(value))
            return false;
        for (;;) {
            skip();
            if (pos_ >= s_.size() || (s_[pos_] != '*' && s_[pos_] != '/' && s_[pos_] != '%'))
                return true;
            // A unit percent is stepped over without touching the value, so "12 % * 2" is 24.
            if (s_[pos_] == '%' && percentUnit()) {
                ++pos_;
                continue;
            }
            char op = s_[pos_++];
            double rhs;
            if (!unary(rhs))
                return false;
            if (op == '*') {
                value *= rhs;
            } else if (op == '/') {
                if (rhs == 0) {
                    dividedByZero_ = true;
                    return false;
                }
                value /= rhs;
            } else {
                // The remainder works on whole parts: 7.9 % 2.9 is 7 % 2 = 1. fmod keeps the sign
                // of the left side, so -7 % 3 is -1. A right side of 0.5 truncates to 0 and counts
                // as a division by zero.
                double a = std::trunc(value), b = std::trunc(rhs);
                if (b == 0 || !std::isfinite(a) || !std::isfinite(b)) {
                    dividedByZero_ = true;
                    return false;
                }
                value = std::fmod(a, b);
            }
        }
    }

    // Each nested sign or parenthesis holds one level until it returns, so a long flat sum costs
    // no depth. A refusal leaves the count raised, which is harmless because the failure ends the
    // whole parse.
    bool unary(double& value)
    {
        // Bounds the recursion of nested parentheses and signs.
        if (++depth_ > kMaxDepth)
            return false;
        bool ok = unaryInner(value);
        --depth_;
        return ok;
    }

    bool unaryInner(double& value)
    {
        skip();
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) {
            bool negative = s_[pos_++] == '-';
            // Going through unary again counts every sign against the depth limit; "--5" gives 5.
            if (!unary(value))
                return false;
            if (negative)
                value = -value;
            return true;
        }
        return primary(value);
    }

    bool primary(double& value)
    {
        skip();
        if (pos_ >= s_.size())
            return false;
        if (s_[pos_] == '(') {
            ++pos_;
            if (!expression(value))
                return false;
            skip();
            if (pos_ >= s_.size() || s_[pos_] != ')')
                return false;
            ++pos_;
            return true;
        }
        if (!number(value))
            return false;
        skipUnit();
        return true;
    }

    // A decimal number: digits with an optional decimal point and exponent.
    bool number(double& value)
    {
        const size_t begin = pos_;
        size_t p = pos_;
        auto digits = [&] {
            const size_t from = p;
            while (p < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p])))
                ++p;
            return p > from;
        };
        bool any = digits();
        if (p < s_.size() && s_[p] == '.') {
            ++p;
            any |= digits();
        }
        if (!any)
            return false;
        // The exponent is taken only when a digit follows: "2e3" is 2000, while "2em" reads 2 and
        // leaves "em" to be skipped as a unit.
        if (p < s_.size() && (s_[p] == 'e' || s_[p] == 'E')) {
            size_t q = p + 1;
            if (q < s_.size() && (s_[q] == '+' || s_[q] == '-'))
                ++q;
            if (q < s_.size() && std::isdigit(static_cast<unsigned char>(s_[q]))) {
                p = q;
                digits();
            }
        }
        // strtod sees just the scanned characters, so its other forms stay out: "0x10" reads as 0
        // with the unit "x10".
        value = std::strtod(s_.substr(begin, p - begin).c_str(), nullptr);
        pos_ = p;
        return true;
    }

    // Row texts often carry a unit after the number ("5 sec"): words after a number are skipped.
    void skipUnit()
    {
        for (;;) {
            size_t p = pos_;
            while (p < s_.size() && std::isspace(static_cast<unsigned char>(s_[p])))
                ++p;
            if (p >= s_.size() || !std::isalpha(static_cast<unsigned char>(s_[p])))
                return;
            while (p < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[p])) || s_[p] == '_'))
                ++p;
            pos_ = p;
        }
    }

    // A "%" with no operand after it is a unit ("12 %"), not the remainder operator.
    bool percentUnit() const
    {
        // "-" is absent from the list below because it can open an operand: "7 % -2" is a
        // remainder (1), while "12 % + 3" is 15.
        size_t p = pos_ + 1;
        while (p < s_.size() && std::isspace(static_cast<unsigned char>(s_[p])))
            ++p;
        return p >= s_.size() || s_[p] == ')' || s_[p] == '+' || s_[p] == '*' || s_[p] == '/';
    }

    // A text that is no expression but a number followed by other text ("5 km/h") counts as
    // that number; a broken expression ("1+", "(1") still counts as nothing.
    bool leadingNumber(double& value)
    {
        if (s_.find_first_not_of("0123456789.eE+-*/%() \t\r\n") == std::string::npos)
            return false;
        pos_ = 0;
        skip();
        bool negative = false;
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+'))
            negative = s_[pos_++] == '-';
        if (!number(value))
            return false;
        if (negative)
            value = -value;
        return true;
    }

    static constexpr int kMaxDepth = 200;
    // A reference, so the text must outlive the parser.
    const std::string& s_;
    size_t pos_ = 0;
    int depth_ = 0;
    bool dividedByZero_ = false;
};

} // namespace

bool TryEvaluateExpression(const std::string& text, double& value)
{
    // Parsing into a local keeps partial results from the caller; "1+" leaves 1 here but reports
    // 0.
    double v = 0;
    if (!Parser(text).run(v)) {
        value = 0;
        return false;
    }
    value = v;
    return true;
}

double EvaluateExpression(const std::string& text)
{
    // Needs no initial value, since both outcomes of the call write it.
    double v;
    TryEvaluateExpression(text, v);
    return v;
}

// Never returns null. The first entry with the id wins, and the scan relies on the end entry with
// empty text to stop.
const char* MessageText(const MessageEntry* table, int32_t id)
{
    static const char empty[] = "";
    if (!table)
        return empty;
    const MessageEntry* e = table;
    for (; e->text[0]; ++e) {
        if (e->id == id)
            return e->text;
    }
    // Here `e` is the end entry, so the one before it is the last real entry; the second test
    // keeps an empty table from stepping before its start.
    if (id == CV_MESSAGE_DEFAULT && e != table)
        return (e - 1)->text;
    return e->text;
}

} // namespace devlib
