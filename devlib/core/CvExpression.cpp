#include "CvExpression.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace devlib {

namespace {

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}

    bool run(double& value)
    {
        if (!expression(value))
            return false;
        skip();
        return pos_ == s_.size();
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
            char op = s_[pos_++];
            double rhs;
            if (!unary(rhs))
                return false;
            if (op == '*') {
                value *= rhs;
            } else if (op == '/') {
                if (rhs == 0)
                    return false;
                value /= rhs;
            } else {
                double a = std::trunc(value), b = std::trunc(rhs);
                if (b == 0 || !std::isfinite(a) || !std::isfinite(b))
                    return false;
                value = std::fmod(a, b);
            }
        }
    }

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
        char c = s_[pos_];
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.')
            return false;
        const char* begin = s_.c_str() + pos_;
        char* end = nullptr;
        value = std::strtod(begin, &end);
        if (end == begin)
            return false;
        // strtod also reads "inf", "nan" and hex forms; only decimal numbers are allowed here.
        for (const char* p = begin; p < end; ++p) {
            if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '.' && *p != 'e' && *p != 'E'
                && *p != '+' && *p != '-')
                return false;
        }
        pos_ += size_t(end - begin);
        return true;
    }

    static constexpr int kMaxDepth = 200;
    const std::string& s_;
    size_t pos_ = 0;
    int depth_ = 0;
};

} // namespace

bool TryEvaluateExpression(const std::string& text, double& value)
{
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
    double v;
    TryEvaluateExpression(text, v);
    return v;
}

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
    if (id == CV_MESSAGE_DEFAULT && e != table)
        return (e - 1)->text;
    return e->text;
}

}  // namespace devlib
