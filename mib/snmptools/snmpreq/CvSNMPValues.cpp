// Value texts of the request layer: conversion to and from variable bindings, table instances and
// the bytes of bound controls; formulas and conditions.
#include "CvSNMPRequest.h"

#include <plat/Rtl.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

namespace cvsnmp {

namespace {

// The text that stands for "no value" throughout the conversions. It is compared as a whole text,
// and ValueToVb sends it as an SNMP null whatever the syntax.
constexpr const char* kNull = "(NULL)";
// NsapAddress, a type of SNMPv1 that the session layer names no constant for.
constexpr int kNsapTag = 0x45;
constexpr const char* kDatePattern = "yyyy/mm/dd hh:nn:ss am/pm";
// Limits the recursion of both expression readers, so that deeply nested text raises an error
// instead of using up the stack.
constexpr int kMaxDepth = 256;

// NULL and the exceptions an agent answers in place of a value.
bool isNoValue(int tag)
{
    using namespace snmppp;
    return tag == sNMP_SYNTAX_NULL || tag == sNMP_SYNTAX_NOSUCHOBJECT || tag == sNMP_SYNTAX_NOSUCHINSTANCE ||
           tag == sNMP_SYNTAX_ENDOFMIBVIEW;
}

// The exception carries -1 as help context instead of one of the layer's codes, so callers cannot
// look its text up with CvSNMPErrorText.
[[noreturn]] void badOperand()
{
    throw CvSNMPException("(CvCommon) Bad logic operand!", -1);
}

// atol reads up to the first character that is no digit and gives 0 when there is none. Where long
// has 64 bits, "4294967295" narrows to -1, and the callers' cast to unsigned brings the same 32
// bits back.
std::int32_t atol32(const std::string& text)
{
    return std::int32_t(std::atol(text.c_str()));
}

// A real number truncated toward zero into 64 bits (NaN gives 0, the range is clamped).
std::int64_t truncated(double x)
{
    if (std::isnan(x))
        return 0;
    // Converting a double outside the target range is undefined, so the limit lies a little below
    // 2^63, which is about 9.223e18.
    if (x >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (x <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(x);
}

// The number counts days from 30 December 1899, which makes -693593 the first day of year 1 and
// 2958465 the last day of 9999. NaN and infinities are turned away before they reach the
// formatter.
std::string dateText(double d)
{
    // Outside the years 1..9999 there is no date to show.
    if (!std::isfinite(d) || d < -693593.0 || d > 2958465.0)
        return kNull;
    return plat::FormatDateTime(kDatePattern, d);
}

// The eight bytes go out lowest first whatever the byte order of the host, because they are
// shifted out of the integer image: 1.0 gives 00 00 00 00 00 00 F0 3F.
std::string doubleBytes(double d)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, 8);
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[std::size_t(i)] = char((bits >> (8 * i)) & 0xFF);
    return out;
}

// The reverse of doubleBytes. It reads eight bytes without checking the length, so each caller has
// to make sure of them first.
double bytesDouble(const std::string& b)
{
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(b[std::size_t(i)]);
    double d = 0;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Bytes above the width are dropped: 300 is 0x12C, and with width 1 it gives 2C. The width may be
// at most 8.
std::string littleEndian(std::uint64_t v, int width)
{
    std::string out(std::size_t(width), '\0');
    for (int i = 0; i < width; ++i)
        out[std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return out;
}

// The caller must make sure that at + width lies within the bytes; nothing is checked here.
std::uint64_t readLittleEndian(const std::string& b, std::size_t at, int width)
{
    std::uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + std::size_t(i)]);
    return v;
}

// The bytes of a contiguous hexadecimal text; -511 when it is not one.
std::string hexBytes(const std::string& text)
{
    snmppp::OctetStr o = snmppp::OctetStr::from_hex_string(text);
    if (!o.valid())
        CvSNMPRaise(-511);
    return o.bytes();
}

std::string hexText(const std::string& bytes)
{
    return snmppp::OctetStr(bytes).get_printable_hex();
}

// Empty parts are skipped, so leading, doubled and closing dots do not matter: ".1..3." gives 1
// and 3. A part that does not start with a number gives 0, so callers that need a strict check do
// it beforehand.
std::vector<std::uint32_t> dottedNumbers(const std::string& text)
{
    std::vector<std::uint32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = text.find('.', i);
        if (j == std::string::npos)
            j = text.size();
        if (j > i)
            out.push_back(std::uint32_t(std::strtoul(text.substr(i, j - i).c_str(), nullptr, 10)));
        i = j + 1;
    }
    return out;
}

// Starting at or past the end gives an empty text, which is how IndexToText says that nothing of
// the instance is left.
std::string dotted(const std::vector<std::uint32_t>& ids, std::size_t from = 0)
{
    std::string out;
    for (std::size_t i = from; i < ids.size(); ++i) {
        if (!out.empty())
            out += '.';
        out += std::to_string(ids[i]);
    }
    return out;
}

// ---- numeric expressions ----

class NumericParser {
public:
    // Keeps a reference and no copy, so the text must outlive the parser.
    explicit NumericParser(const std::string& s) : s_(s) {}

    // Precedence comes from the nesting of the calls: sum() adds products, product() multiplies
    // factors, and a factor is a sign, a bracket or an operand. "2+3*4" therefore gives 14.
    double parse()
    {
        double v = sum();
        return v;
    }

private:
    static bool isOperator(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')'; }

    void blanks()
    {
        while (pos_ < s_.size() && s_[pos_] == ' ')
            ++pos_;
    }

    // Terms are folded from the left as they are read, so "10-4-3" is (10-4)-3 = 3.
    double sum()
    {
        double v = product();
        for (;;) {
            blanks();
            if (pos_ >= s_.size() || (s_[pos_] != '+' && s_[pos_] != '-'))
                return v;
            char op = s_[pos_++];
            double r = product();
            v = op == '+' ? v + r : v - r;
        }
    }

    double product()
    {
        double v = factor();
        for (;;) {
            blanks();
            if (pos_ >= s_.size() || (s_[pos_] != '*' && s_[pos_] != '/'))
                return v;
            char op = s_[pos_++];
            double r = factor();
            if (op == '*') {
                v *= r;
            } else {
                // Raises the error instead of letting an infinity or NaN from the division run on
                // into the item's value.
                if (r == 0)
                    CvSNMPRaise(-513);
                v /= r;
            }
        }
    }

    // A sign, a bracket and an operand each go through here, so the depth counts every level of
    // nesting. It is taken back on a normal return; after an error it stays raised, which does not
    // matter because the parser is dropped.
    double factor()
    {
        if (++depth_ > kMaxDepth)
            CvSNMPRaise(-513);
        blanks();
        double v = 0;
        if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) {
            bool minus = s_[pos_++] == '-';
            // The sign takes a whole factor, so "2*-3" gives -6 and "-(1+2)" gives -3.
            v = factor();
            v = minus ? -v : v;
        } else if (pos_ < s_.size() && s_[pos_] == '(') {
            ++pos_;
            v = sum();
            blanks();
            // The closing bracket is skipped when it is there and not demanded when it is missing:
            // "(2+3" gives 5.
            if (pos_ < s_.size() && s_[pos_] == ')')
                ++pos_;
        } else {
            v = operand();
        }
        --depth_;
        return v;
    }

    // A run up to the next operator: "NOW", else a number as strtod reads it (0 when none).
    double operand()
    {
        std::size_t start = pos_;
        while (pos_ < s_.size() && !isOperator(s_[pos_])) {
            // The sign of an exponent ("1.5E-7") belongs to the number.
            char c = s_[pos_];
            ++pos_;
            // pos_ already stands behind the E, so pos_ - 2 is the character before it and pos_ +
            // 1 the one after the sign. Both must be digits; otherwise the sign stays an operator
            // and ends the operand.
            if ((c == 'E' || c == 'e') && pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+') && pos_ >= 2 &&
                std::isdigit(static_cast<unsigned char>(s_[pos_ - 2])) && pos_ + 1 < s_.size() &&
                std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))
                ++pos_;
        }
        std::string t = plat::Trim(s_.substr(start, pos_ - start));
        // The current time enters the sum as a day number, so "NOW-1" is the same time yesterday.
        if (plat::UpperCase(t) == "NOW")
            return plat::Now();
        return std::strtod(t.c_str(), nullptr);
    }

    const std::string& s_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

// ---- logical expressions ----

// Positions that lie inside double quotes (quotes pair up from the left; an unpaired quote
// quotes nothing).
std::vector<bool> quotedMask(const std::string& text)
{
    // The quotes themselves stay unmarked; the marks cover what lies between them. In name="a|b"
    // the bar is marked, so the text is not split there.
    std::vector<bool> mask(text.size(), false);
    std::size_t i = 0;
    for (;;) {
        std::size_t q1 = text.find('"', i);
        if (q1 == std::string::npos)
            break;
        std::size_t q2 = text.find('"', q1 + 1);
        if (q2 == std::string::npos)
            break;
        for (std::size_t k = q1 + 1; k < q2; ++k)
            mask[k] = true;
        i = q2 + 1;
    }
    return mask;
}

// Looks at the mark of the match's first character, and tries again one character further on when
// that lies inside quotes.
std::size_t findUnquoted(const std::string& text, const std::vector<bool>& mask, const std::string& what,
                         std::size_t from = 0)
{
    for (std::size_t at = text.find(what, from); at != std::string::npos; at = text.find(what, at + 1))
        if (!mask[at])
            return at;
    return std::string::npos;
}

// The parts of a text between its unquoted `sep` characters.
std::vector<std::string> splitUnquoted(const std::string& text, const std::vector<bool>& mask, char sep)
{
    // There is one part more than there are separators, so the list is not empty even for an empty
    // text; "a||b" gives an empty part in the middle.
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == sep && !mask[i]) {
            parts.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    parts.push_back(text.substr(from));
    return parts;
}

// Takes the text by value because the loop rewrites it. Brackets are resolved first, then the text
// is split at "|", then at "&", and "!" comes last. Splitting at "|" first makes it bind loosest:
// "1=1|1=2&1=3" is 1=1 or (1=2 and 1=3), which is true.
bool logical(std::string text, int depth)
{
    if (depth > kMaxDepth)
        badOperand();
    for (;;) {
        std::vector<bool> mask = quotedMask(text);
        // The first unquoted bracket pair: evaluate inside, put the result in its place.
        std::size_t open = findUnquoted(text, mask, "(");
        std::size_t close = std::string::npos;
        if (open != std::string::npos) {
            // Counts nested brackets to find the one that closes the first; those inside quotes do
            // not count.
            int level = 1;
            for (std::size_t i = open + 1; i < text.size(); ++i) {
                if (mask[i])
                    continue;
                if (text[i] == '(')
                    ++level;
                else if (text[i] == ')' && --level == 0) {
                    close = i;
                    break;
                }
            }
        }
        if (open != std::string::npos && close != std::string::npos) {
            bool inner = logical(text.substr(open + 1, close - open - 1), depth + 1);
            // "(1=1)&2=3" becomes "true&2=3", and CompareTerms later reads the word. The positions
            // have moved, so the loop starts again with a new mask; each pass removes one bracket
            // pair, so it comes to an end.
            text = text.substr(0, open) + (inner ? "true" : "false") + text.substr(close + 1);
            continue;
        }
        if (findUnquoted(text, mask, "|") != std::string::npos) {
            // Stops at the first true part, so a bad operand in a later part is not reported. Each
            // part gets a mask of its own in the nested call, since its positions start at 0
            // again.
            for (const std::string& part : splitUnquoted(text, mask, '|'))
                if (logical(part, depth + 1))
                    return true;
            return false;
        }
        if (findUnquoted(text, mask, "&") != std::string::npos) {
            for (const std::string& part : splitUnquoted(text, mask, '&'))
                if (!logical(part, depth + 1))
                    return false;
            return true;
        }
        std::size_t bang = findUnquoted(text, mask, "!");
        // The negation covers the whole comparison behind it: "!1=2" means not (1=2).
        if (bang != std::string::npos)
            return !logical(text.substr(bang + 1), depth + 1);
        return CompareTerms(text);
    }
}

// A whole number text (blanks trimmed already).
bool readNumber(const std::string& t, double& out)
{
    if (t.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(t.c_str(), &end);
    // The whole text must have been used up, so "1.5" and "1e3" are numbers while "12 a" stays
    // text. "inf" and "nan", which strtod accepts, are refused.
    return end && *end == '\0' && std::isfinite(out);
}

} // namespace

// ---- expressions ----

double EvaluateNumericExpression(const std::string& text)
{
    return NumericParser(text).parse();
}

bool EvaluateLogicalExpression(const std::string& text)
{
    return logical(text, 0);
}

// Takes off one pair of quotes; a single quote character alone is left as it is because of the
// length test.
std::string StripQuotes(const std::string& text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

// The longer operators must come first in the table: with ">" before ">=", the text "a>=b" would
// be split into "a" and "=b". The returned index is the case number in CompareTerms, so the two
// must be changed together. Without an unquoted operator both parts are left untouched.
int SplitAtComparison(const std::string& text, std::string& left, std::string& right)
{
    static const char* const kOps[] = {"<>", ">=", "<=", ">", "<", "="};
    std::vector<bool> mask = quotedMask(text);
    for (int i = 0; i < 6; ++i) {
        std::size_t at = findUnquoted(text, mask, kOps[i]);
        if (at == std::string::npos)
            continue;
        left = text.substr(0, at);
        right = text.substr(at + std::strlen(kOps[i]));
        return i;
    }
    return -1;
}

bool CompareTerms(const std::string& text)
{
    std::string left, right;
    int op = SplitAtComparison(text, left, right);
    // With no comparison the text must be one of the two truth words, in any case. They also come
    // from logical(), which puts them in place of a bracket.
    if (op < 0) {
        std::string t = plat::UpperCase(plat::Trim(text));
        if (t == "TRUE")
            return true;
        if (t == "FALSE")
            return false;
        badOperand();
    }
    // Whether the part was quoted has to be noted before the quotes are taken off, since it
    // decides two things: a quoted "NOW" stays a word, and a quoted number is compared as text.
    auto prepare = [](std::string& part, bool& quoted) {
        part = plat::Trim(part);
        quoted = part.size() >= 2 && part.front() == '"' && part.back() == '"';
        part = StripQuotes(part);
        if (!quoted && plat::UpperCase(part) == "NOW")
            part = plat::FloatToStr(plat::Now());
    };
    bool lq = false, rq = false;
    prepare(left, lq);
    prepare(right, rq);
    int cmp = 0;
    double a = 0, b = 0;
    // As numbers 9 is less than 10; as text "9" comes after "10". Numbers are used when both sides
    // are unquoted and read completely as such, else the bytes are compared, with case counting.
    if (!lq && !rq && readNumber(left, a) && readNumber(right, b))
        cmp = a < b ? -1 : a > b ? 1 : 0;
    else
        cmp = left.compare(right) < 0 ? -1 : left.compare(right) > 0 ? 1 : 0;
    switch (op) {
    case 0: return cmp != 0;
    case 1: return cmp >= 0;
    case 2: return cmp <= 0;
    case 3: return cmp > 0;
    case 4: return cmp < 0;
    default: return cmp == 0;
    }
}

// ---- the request's conversions ----

std::string CvSNMPRequest::SubstituteValues(const std::string& expression, bool quote, const std::string& marker)
{
    // An empty marker would be found at every position, so the expression is returned unchanged.
    if (marker.empty())
        return expression;
    std::string out;
    std::size_t from = 0;
    // The search goes on behind the number just read in the original expression, so a marker
    // inside an inserted value is not replaced in its turn.
    for (std::size_t c = expression.find(marker); c != std::string::npos; c = expression.find(marker, from)) {
        out.append(expression, from, c - from);
        std::size_t d = c + marker.size();
        std::size_t e = d;
        while (e < expression.size() && std::isdigit(static_cast<unsigned char>(expression[e])))
            ++e;
        // An empty run is item 0; a number past the list (or past any count) refers to nothing.
        std::size_t n = 0;
        // Stops as soon as the number exceeds the item count, so a long run of digits cannot
        // overflow. With 3 items, "$12345" stops at 12 and is refused below.
        for (std::size_t i = d; i < e && n <= std::size_t(varList.Count()); ++i)
            n = n * 10 + std::size_t(expression[i] - '0');
        if (n >= std::size_t(varList.Count()))
            CvSNMPRaise(-513);
        const CvSNMPVarItem& item = varList.Item(int(n));
        // Expressions work with the value behind an option label: for an item that shows
        // "readwrite" with value 6, the 6 goes in.
        std::string value = OptionLabelToValue(item.options, item.value);
        // An item without a value cannot take part in a calculation or comparison, so the whole
        // expression fails with -512.
        if (value == kNull)
            CvSNMPRaise(-512);
        switch (item.syntax) {
        case CV_SNMP_BOOLEAN:
        case CV_SNMP_P_BOOL8:
        case CV_SNMP_P_BOOL16: out += value == "true" ? "1" : "0"; break;
        case CV_SNMP_INTEGER:
        case CV_SNMP_COUNTER:
        case CV_SNMP_GAUGE:
        case CV_SNMP_COUNTER64:
        case CV_SNMP_UINTEGER:
        case CV_SNMP_DOUBLE:
        case CV_SNMP_P_INT8:
        case CV_SNMP_P_UINT8:
        case CV_SNMP_P_INT16:
        case CV_SNMP_P_UINT16: out += value; break;
        // The printable form of the ticks is turned back into the plain count, which the
        // expression readers can calculate with.
        case CV_SNMP_TIMETICKS: out += std::to_string(snmppp::TimeTicks(std::string_view(value)).value()); break;
        // A date goes in as its day number, the form that NOW takes as well, so the two can be
        // compared and subtracted.
        case CV_SNMP_DATETIME: out += plat::FloatToStr(plat::StrToDateTime(value)); break;
        default:
            // Text can appear in a condition, where the quotes keep operators inside the value
            // from being read as part of the expression. A formula calculates with numbers, so
            // text there raises -513.
            if (!quote)
                CvSNMPRaise(-513);
            out += '"' + value + '"';
            break;
        }
        from = e;
    }
    out.append(expression, from, std::string::npos);
    return out;
}

void CvSNMPRequest::ApplyFormula(int k, bool afterReply)
{
    // The formula's result replaces the item's value, and the formula may refer to the item's own
    // value. An empty formula leaves the item as it was, and an error is raised before the value
    // is changed.
    CvSNMPVarItem& item = varList.Item(k);
    const std::string& formula = afterReply ? item.getFormula : item.setFormula;
    if (formula.empty())
        return;
    double x = EvaluateNumericExpression(SubstituteValues(formula, false, "$"));
    std::string value;
    switch (item.syntax) {
    case CV_SNMP_BOOLEAN: value = x != 0 ? "true" : "false"; break;
    case CV_SNMP_INTEGER:
        // The signed result is clamped: 3000000000 gives 2147483647. The unsigned syntaxes below
        // keep the low 32 bits instead, so -1 gives 4294967295.
        value = std::to_string(std::int32_t(std::clamp<std::int64_t>(truncated(x), INT32_MIN, INT32_MAX)));
        break;
    case CV_SNMP_COUNTER:
    case CV_SNMP_GAUGE:
    case CV_SNMP_UINTEGER: value = std::to_string(std::uint32_t(truncated(x))); break;
    case CV_SNMP_TIMETICKS: value = snmppp::TimeTicks(std::uint32_t(truncated(x))).get_printable(); break;
    case CV_SNMP_COUNTER64: value = snmppp::Counter64::from_long_double(x).get_printable(); break;
    case CV_SNMP_DOUBLE: value = plat::FloatToStr(x); break;
    case CV_SNMP_DATETIME: value = dateText(x); break;
    default: CvSNMPRaise(-513);
    }
    // Items hold the shown form, so the number is turned into its option label; OptionLabelToValue
    // undoes this when the value is used.
    item.value = OptionValueToLabel(item.options, value);
}

bool CvSNMPRequest::EvaluateCondition(const std::string& condition)
{
    // No condition means that it holds.
    if (condition.empty())
        return true;
    return EvaluateLogicalExpression(SubstituteValues(condition, true, "$"));
}

std::string CvSNMPRequest::IndexToText(int k, const std::string& instance)
{
    CvSNMPVarItem& item = varList.Item(k);
    // The last index may carry the flag that leaves out its length: "ab" is then 97.98 and not
    // 2.97.98. TextToIndex makes the same test, and the two must agree or a written instance would
    // not read back.
    bool implied = k + 1 == varList.keyCount && (item.access & CV_SNMP_LASTKEY);
    std::vector<std::uint32_t> ids = dottedNumbers(instance);
    std::size_t pos = 0;
    std::string value;
    bool shortInstance = false;
    // Takes n sub-identifiers; false (and nothing taken) when fewer are left.
    auto take = [&](std::size_t n, std::vector<std::uint32_t>& out) {
        // pos does not pass the end, so the subtraction cannot wrap below zero. It also means that
        // a huge length prefix is refused here before anything is copied.
        if (ids.size() - pos < n) {
            shortInstance = true;
            return false;
        }
        out.assign(ids.begin() + std::ptrdiff_t(pos), ids.begin() + std::ptrdiff_t(pos + n));
        pos += n;
        return true;
    };
    // A length-prefixed run, or the rest when implied.
    auto takeRun = [&](std::vector<std::uint32_t>& out) {
        if (implied)
            return take(ids.size() - pos, out);
        std::vector<std::uint32_t> len;
        // The first sub-identifier is the count of those that follow; a count larger than what is
        // left marks the instance as too short.
        return take(1, len) && take(len[0], out);
    };
    auto bytesOf = [](const std::vector<std::uint32_t>& v) {
        std::string b;
        for (auto id : v)
            b += char(id & 0xFF);
        return b;
    };
    std::vector<std::uint32_t> got;
    switch (item.syntax) {
    case CV_SNMP_BOOLEAN:
        if (take(1, got))
            value = got[0] ? "true" : "false";
        break;
    case CV_SNMP_INTEGER:
        // Sub-identifiers are unsigned, so a negative integer is found as its 32-bit pattern:
        // 4294967295 gives -1.
        if (take(1, got))
            value = std::to_string(std::int32_t(got[0]));
        break;
    case CV_SNMP_BIT_STR:
    case CV_SNMP_OCTET_STR:
    case CV_SNMP_OPAQUE:
        if (takeRun(got))
            value = hexText(bytesOf(got));
        break;
    case CV_SNMP_NULL: value = kNull; break;
    case CV_SNMP_OBJECT_ID:
        if (takeRun(got))
            value = dotted(got);
        break;
    case CV_SNMP_IPADDRESS:
    case CV_SNMP_NSAPADDR:
        if (take(4, got))
            value = dotted(got);
        break;
    case CV_SNMP_COUNTER:
    case CV_SNMP_GAUGE:
    case CV_SNMP_UINTEGER:
        if (take(1, got))
            value = std::to_string(got[0]);
        break;
    case CV_SNMP_TIMETICKS:
        if (take(1, got))
            value = snmppp::TimeTicks(got[0]).get_printable();
        break;
    case CV_SNMP_COUNTER64:
        if (take(2, got))
            value = snmppp::Counter64(got[0], got[1]).get_printable();
        break;
    case CV_SNMP_DOUBLE:
    case CV_SNMP_DATETIME:
        if (take(2, got)) {
            // The first sub-identifier holds the low four bytes of the double and the second the
            // high four, the order in which addDouble in TextToIndex writes them.
            double d = bytesDouble(littleEndian(got[0], 4) + littleEndian(got[1], 4));
            value = item.syntax == CV_SNMP_DOUBLE ? plat::FloatToStr(d) : dateText(d);
        }
        break;
    case CV_SNMP_MACADDRESS:
        if (take(6, got))
            value = hexText(bytesOf(got));
        break;
    case CV_SNMP_DISPLAY_STR:
        if (takeRun(got))
            value = bytesOf(got);
        break;
    default: CvSNMPRaise(-511);
    }
    if (shortInstance) {
        // The instance ends before this index does: nothing to show, nothing left.
        item.value = kNull;
        return {};
    }
    item.value = OptionValueToLabel(item.options, value);
    return dotted(ids, pos);
}

// The reverse of IndexToText for one item: gives its part of the instance as dotted numbers, from
// the value behind the option label. For a display string "ab" that is "2.97.98", or "97.98" when
// the length is implied.
std::string CvSNMPRequest::TextToIndex(int k)
{
    const CvSNMPVarItem& item = varList.Item(k);
    bool implied = k + 1 == varList.keyCount && (item.access & CV_SNMP_LASTKEY);
    std::string value = OptionLabelToValue(item.options, item.value);
    std::vector<std::uint32_t> ids;
    auto addRun = [&](const std::vector<std::uint32_t>& run) {
        if (!implied)
            ids.push_back(std::uint32_t(run.size()));
        ids.insert(ids.end(), run.begin(), run.end());
    };
    auto bytesRun = [](const std::string& b) {
        std::vector<std::uint32_t> run;
        for (unsigned char c : b)
            run.push_back(c);
        return run;
    };
    auto addDouble = [&](double d) {
        std::string b = doubleBytes(d);
        ids.push_back(std::uint32_t(readLittleEndian(b, 0, 4)));
        ids.push_back(std::uint32_t(readLittleEndian(b, 4, 4)));
    };
    switch (item.syntax) {
    case CV_SNMP_BOOLEAN: ids.push_back(value == "true" ? 1 : 0); break;
    case CV_SNMP_INTEGER:
    case CV_SNMP_COUNTER:
    case CV_SNMP_GAUGE:
    // The cast keeps the 32 bits of a negative number, so -1 becomes 4294967295, which IndexToText
    // turns back for an integer.
    case CV_SNMP_UINTEGER: ids.push_back(std::uint32_t(atol32(value))); break;
    case CV_SNMP_BIT_STR:
    case CV_SNMP_OCTET_STR:
    case CV_SNMP_OPAQUE: addRun(bytesRun(hexBytes(value))); break;
    // Adds no sub-identifier, and IndexToText takes none for this syntax either.
    case CV_SNMP_NULL: break;
    case CV_SNMP_OBJECT_ID: {
        snmppp::Oid o(value);
        if (!o.valid())
            CvSNMPRaise(-511);
        addRun(o.ids());
        break;
    }
    case CV_SNMP_IPADDRESS:
    case CV_SNMP_NSAPADDR:
        for (auto n : dottedNumbers(value))
            ids.push_back(n);
        break;
    case CV_SNMP_TIMETICKS: ids.push_back(snmppp::TimeTicks(std::string_view(value)).value()); break;
    case CV_SNMP_COUNTER64: {
        auto c = snmppp::Counter64::from_string(value);
        // The high half goes first, the order in which IndexToText hands the two to Counter64.
        ids.push_back(c.high());
        ids.push_back(c.low());
        break;
    }
    case CV_SNMP_DOUBLE: addDouble(std::strtod(value.c_str(), nullptr)); break;
    case CV_SNMP_MACADDRESS: {
        std::string b = hexBytes(value);
        // A MAC address has a fixed size, so its bytes go in without a length even when the length
        // is not implied; bytes beyond the sixth are dropped.
        auto run = bytesRun(b.substr(0, 6));
        ids.insert(ids.end(), run.begin(), run.end());
        break;
    }
    case CV_SNMP_DATETIME: addDouble(plat::StrToDateTime(value)); break;
    case CV_SNMP_DISPLAY_STR: addRun(bytesRun(value)); break;
    default: CvSNMPRaise(-511);
    }
    return dotted(ids);
}

// The 32-bit number types stand in for each other, so an agent that answers Gauge32 where an
// integer is expected still shows its value. The NULL syntax accepts any type because it shows
// none of it. The small CV_SNMP_P_ syntaxes fall to the default and match no answer.
bool SyntaxShowsTag(int syntax, int tag)
{
    using namespace snmppp;
    const bool number = tag == sNMP_SYNTAX_INT || tag == sNMP_SYNTAX_CNTR32 || tag == sNMP_SYNTAX_GAUGE32 ||
                        tag == sNMP_SYNTAX_TIMETICKS || tag == sNMP_SYNTAX_UINT32;
    switch (syntax) {
    case CV_SNMP_NULL: return true;
    case CV_SNMP_BOOLEAN:
    case CV_SNMP_INTEGER:
    case CV_SNMP_COUNTER:
    case CV_SNMP_GAUGE:
    case CV_SNMP_TIMETICKS:
    case CV_SNMP_UINTEGER: return number;
    case CV_SNMP_BIT_STR: return tag == sNMP_SYNTAX_OCTETS || tag == sNMP_SYNTAX_BITS;
    case CV_SNMP_OCTET_STR:
    case CV_SNMP_OPAQUE: return tag == sNMP_SYNTAX_OCTETS || tag == sNMP_SYNTAX_OPAQUE;
    case CV_SNMP_DOUBLE:
    case CV_SNMP_MACADDRESS:
    case CV_SNMP_DATETIME:
    case CV_SNMP_DISPLAY_STR: return tag == sNMP_SYNTAX_OCTETS;
    case CV_SNMP_OBJECT_ID: return tag == sNMP_SYNTAX_OID;
    case CV_SNMP_IPADDRESS:
    case CV_SNMP_NSAPADDR: return tag == sNMP_SYNTAX_IPADDR || tag == kNsapTag;
    case CV_SNMP_COUNTER64: return tag == sNMP_SYNTAX_CNTR64;
    default: return false;
    }
}

// A type without a name here is given by its number, so the reason shown to the user still tells
// what the agent sent.
std::string SyntaxTagName(int tag)
{
    using namespace snmppp;
    switch (tag) {
    case sNMP_SYNTAX_INT: return "INTEGER";
    case sNMP_SYNTAX_BITS: return "BIT STRING";
    case sNMP_SYNTAX_OCTETS: return "OCTET STRING";
    case sNMP_SYNTAX_NULL: return "NULL";
    case sNMP_SYNTAX_OID: return "OBJECT IDENTIFIER";
    case sNMP_SYNTAX_IPADDR: return "IpAddress";
    case sNMP_SYNTAX_CNTR32: return "Counter32";
    case sNMP_SYNTAX_GAUGE32: return "Gauge32";
    case sNMP_SYNTAX_TIMETICKS: return "TimeTicks";
    case sNMP_SYNTAX_OPAQUE: return "Opaque";
    case kNsapTag: return "NsapAddress";
    case sNMP_SYNTAX_CNTR64: return "Counter64";
    case sNMP_SYNTAX_UINT32: return "UInteger32";
    case sNMP_SYNTAX_NOSUCHOBJECT: return "noSuchObject";
    case sNMP_SYNTAX_NOSUCHINSTANCE: return "noSuchInstance";
    case sNMP_SYNTAX_ENDOFMIBVIEW: return "endOfMibView";
    default: return "type " + std::to_string(tag);
    }
}

// Turns an answer into the item's text in stages: the type is checked, the value read by syntax,
// the cases without a value put over it, and the option label looked up last. item.unknown holds
// the reason whenever the answer could not be shown as this syntax, and is empty otherwise.
void CvSNMPRequest::VbToValue(int k, const snmppp::Vb& vb)
{
    using namespace snmppp;
    CvSNMPVarItem& item = varList.Item(k);
    const int tag = vb.get_syntax();
    // A value of another type is not read as this syntax: nothing of it is shown or kept.
    if (!SyntaxShowsTag(item.syntax, tag) && !isNoValue(tag)) {
        item.value.clear();
        item.unknown = SyntaxTagName(tag) + " answered";
        return;
    }
    // Removes the reason left by an earlier answer; the cases below set it again where needed.
    item.unknown.clear();
    std::string value;
    std::int32_t i = 0;
    std::uint32_t u = 0;
    OctetStr octets;
    switch (item.syntax) {
    case CV_SNMP_BOOLEAN:
        vb.get_value(i);
        value = i != 0 ? "true" : "false";
        break;
    case CV_SNMP_INTEGER:
        vb.get_value(i);
        value = std::to_string(i);
        break;
    case CV_SNMP_BIT_STR:
    case CV_SNMP_OCTET_STR:
    case CV_SNMP_OPAQUE:
        vb.get_value(octets);
        value = octets.get_printable_hex();
        break;
    case CV_SNMP_MACADDRESS:
        vb.get_value(octets);
        // No octets at all is an empty value and kept as such. One to five octets are too few for
        // an address and become "(NULL)", with the count noted as the reason further down.
        if (octets.len() >= 6 || octets.len() == 0)
            value = octets.get_printable_hex();
        else
            value = kNull;
        break;
    case CV_SNMP_NULL: value = kNull; break;
    case CV_SNMP_OBJECT_ID: {
        Oid o;
        vb.get_value(o);
        value = o.get_printable();
        break;
    }
    case CV_SNMP_IPADDRESS:
    case CV_SNMP_NSAPADDR: {
        IpAddress a;
        // The call returns 0 when the address could be read; any other result shows as no value.
        value = vb.get_value(a) == 0 ? a.get_printable() : kNull;
        break;
    }
    case CV_SNMP_COUNTER:
    case CV_SNMP_GAUGE:
    case CV_SNMP_UINTEGER:
        vb.get_value(u);
        value = std::to_string(u);
        break;
    case CV_SNMP_TIMETICKS: {
        TimeTicks t;
        vb.get_value(t);
        value = t.get_printable();
        break;
    }
    case CV_SNMP_COUNTER64: {
        Counter64 c;
        vb.get_value(c);
        value = c.get_printable();
        break;
    }
    case CV_SNMP_DOUBLE:
    case CV_SNMP_DATETIME:
        vb.get_value(octets);
        // bytesDouble reads eight bytes without checking, so a shorter answer has to be caught
        // here. Octets after the eighth are ignored.
        if (octets.len() < 8)
            value = kNull;
        else if (item.syntax == CV_SNMP_DOUBLE)
            value = plat::FloatToStr(bytesDouble(octets.bytes()));
        else
            value = dateText(bytesDouble(octets.bytes()));
        break;
    case CV_SNMP_DISPLAY_STR:
        vb.get_value(octets);
        value = octets.bytes();
        break;
    default: CvSNMPRaise(-511);
    }
    // No value at all (NULL, or the agent's noSuchObject, noSuchInstance, endOfMibView). An empty
    // octet string is a value (read back as one by ValueToVb), not "(NULL)".
    const bool octetString = tag == sNMP_SYNTAX_OCTETS || tag == sNMP_SYNTAX_OPAQUE || tag == sNMP_SYNTAX_BITS;
    // Comes after the switch so that it overrides what was made there from a binding without a
    // value. A display string shows as empty and the other syntaxes as "(NULL)"; the reason is
    // noted except for the NULL syntax, where no value is what is expected.
    if (isNoValue(tag)) {
        value = item.syntax == CV_SNMP_DISPLAY_STR ? std::string() : std::string(kNull);
        if (item.syntax != CV_SNMP_NULL)
            item.unknown = SyntaxTagName(tag) + " answered";
    } else if (vb.get_printable_value().empty() && !octetString) {
        value = kNull;
    } else if (value == kNull && octetString) {
        // Too few octets for the syntax (a double, a date, a MAC address).
        item.unknown = std::to_string(octets.len()) + " octets answered";
    }
    item.value = OptionValueToLabel(item.options, value);
}

// The reverse of VbToValue, for sending: the option label is turned back into its value and that
// into the SNMP type of the syntax. A double or date travels as an octet string of eight bytes,
// the lowest first, just as VbToValue reads it. Malformed hexadecimal or address text raises -511.
void CvSNMPRequest::ValueToVb(int k, snmppp::Vb& vb)
{
    using namespace snmppp;
    const CvSNMPVarItem& item = varList.Item(k);
    std::string value = OptionLabelToValue(item.options, item.value);
    if (item.syntax == CV_SNMP_NULL || value == kNull) {
        vb.set_null();
        return;
    }
    switch (item.syntax) {
    case CV_SNMP_BOOLEAN: vb.set_value(std::int32_t(value == "true" ? 1 : 0)); break;
    case CV_SNMP_INTEGER: vb.set_value(atol32(value)); break;
    case CV_SNMP_BIT_STR:
    case CV_SNMP_OCTET_STR:
    case CV_SNMP_MACADDRESS: vb.set_value(OctetStr(hexBytes(value))); break;
    case CV_SNMP_OPAQUE: vb.set_opaque(OctetStr(hexBytes(value))); break;
    case CV_SNMP_OBJECT_ID: vb.set_value(Oid(value)); break;
    case CV_SNMP_IPADDRESS:
    case CV_SNMP_NSAPADDR: {
        // Dotted numbers only: a Set never looks a name up.
        if (!IsIpAddressText(value))
            CvSNMPRaise(-511);
        vb.set_value(IpAddress(value));
        break;
    }
    // These three syntaxes hold the same kind of 32-bit number; the tag passed along is what tells
    // the agent which type it gets.
    case CV_SNMP_COUNTER: vb.set_unsigned(std::uint32_t(atol32(value)), sNMP_SYNTAX_CNTR32); break;
    case CV_SNMP_GAUGE: vb.set_unsigned(std::uint32_t(atol32(value)), sNMP_SYNTAX_GAUGE32); break;
    case CV_SNMP_UINTEGER: vb.set_unsigned(std::uint32_t(atol32(value)), sNMP_SYNTAX_UINT32); break;
    case CV_SNMP_TIMETICKS: vb.set_value(TimeTicks(std::string_view(value))); break;
    case CV_SNMP_COUNTER64: vb.set_value(Counter64::from_long_double(std::strtold(value.c_str(), nullptr))); break;
    case CV_SNMP_DOUBLE: vb.set_value(OctetStr(doubleBytes(std::strtod(value.c_str(), nullptr)))); break;
    case CV_SNMP_DATETIME: vb.set_value(OctetStr(doubleBytes(plat::StrToDateTime(value)))); break;
    case CV_SNMP_DISPLAY_STR: vb.set_value(OctetStr(value)); break;
    default: CvSNMPRaise(-511);
    }
}

// ---- bytes of a value for bound controls ----

std::string EncodePartialData(const std::string& value, int syntax)
{
    // No bytes stands for no value, and DecodePartialData turns that back into "(NULL)". For a
    // display string no bytes means an empty text instead.
    if (value == kNull)
        return {};
    auto flag = [&](int width) { return littleEndian(value == "true" ? 1 : 0, width); };
    // Goes through a signed 64-bit number, so negative values keep their pattern at each width:
    // "-1" gives FF FF for two bytes. Higher bytes are cut off.
    auto number = [&](int width) { return littleEndian(std::uint64_t(std::int64_t(std::atol(value.c_str()))), width); };
    switch (syntax) {
    case CV_SNMP_BOOLEAN: return flag(4);
    case CV_SNMP_INTEGER:
    case CV_SNMP_COUNTER:
    case CV_SNMP_GAUGE:
    case CV_SNMP_UINTEGER: return number(4);
    case CV_SNMP_BIT_STR:
    case CV_SNMP_OCTET_STR:
    case CV_SNMP_OPAQUE:
    case CV_SNMP_MACADDRESS: {
        snmppp::OctetStr o = snmppp::OctetStr::from_hex_string(value);
        if (!o.valid())
            CvSNMPRaise(-517);
        return o.bytes();
    }
    case CV_SNMP_NULL: return {};
    case CV_SNMP_OBJECT_ID: {
        std::string out;
        // Each sub-identifier takes four bytes, lowest first: "1.3" gives 01 00 00 00 03 00 00 00.
        for (auto id : dottedNumbers(value))
            out += littleEndian(id, 4);
        return out;
    }
    case CV_SNMP_IPADDRESS:
    case CV_SNMP_NSAPADDR: {
        std::string out;
        for (auto n : dottedNumbers(value))
            out += char(n & 0xFF);
        return out;
    }
    case CV_SNMP_TIMETICKS: return littleEndian(snmppp::TimeTicks(std::string_view(value)).value(), 4);
    case CV_SNMP_COUNTER64: return littleEndian(snmppp::Counter64::from_string(value).value(), 8);
    case CV_SNMP_DOUBLE: return doubleBytes(std::strtod(value.c_str(), nullptr));
    case CV_SNMP_DATETIME:
        // An emptied value (before controls are collected) holds no date yet.
        if (value.empty())
            return {};
        // The conversion error of the date reader is changed into the layer's own exception, so
        // callers have one type to catch for a bad value.
        try {
            return doubleBytes(plat::StrToDateTime(value));
        } catch (const plat::EConvertError&) {
            CvSNMPRaise(-517);
        }
    case CV_SNMP_DISPLAY_STR: return value;
    case CV_SNMP_P_BOOL8: return flag(1);
    case CV_SNMP_P_INT8:
    case CV_SNMP_P_UINT8: return number(1);
    case CV_SNMP_P_BOOL16: return flag(2);
    case CV_SNMP_P_INT16:
    case CV_SNMP_P_UINT16: return number(2);
    default: CvSNMPRaise(-511);
    }
}

namespace {

// Bytes a fixed-width syntax needs; 0 for the variable-length ones; -1 for an unknown syntax.
int partWidth(int syntax)
{
    switch (syntax) {
    case CV_SNMP_BOOLEAN:
    case CV_SNMP_INTEGER:
    case CV_SNMP_IPADDRESS:
    case CV_SNMP_NSAPADDR:
    case CV_SNMP_COUNTER:
    case CV_SNMP_GAUGE:
    case CV_SNMP_UINTEGER:
    case CV_SNMP_TIMETICKS: return 4;
    case CV_SNMP_COUNTER64:
    case CV_SNMP_DOUBLE:
    case CV_SNMP_DATETIME: return 8;
    case CV_SNMP_MACADDRESS: return 6;
    case CV_SNMP_P_BOOL8:
    case CV_SNMP_P_INT8:
    case CV_SNMP_P_UINT8: return 1;
    case CV_SNMP_P_BOOL16:
    case CV_SNMP_P_INT16:
    case CV_SNMP_P_UINT16: return 2;
    case CV_SNMP_BIT_STR:
    case CV_SNMP_OCTET_STR:
    case CV_SNMP_OPAQUE:
    case CV_SNMP_OBJECT_ID:
    case CV_SNMP_DISPLAY_STR:
    case CV_SNMP_NULL: return 0;
    default: return -1;
    }
}

} // namespace

// The reverse of EncodePartialData: reads the value from the start of the bytes. Fixed-width
// numbers use their own width and ignore what follows, while the variable-length syntaxes use all
// of it.
std::string DecodePartialData(const std::string& bytes, int syntax)
{
    int width = partWidth(syntax);
    // Tested before the empty case so that an unknown syntax is reported even when there are no
    // bytes. It also rules out the negative width that the cast to size_t below would turn into a
    // huge number.
    if (width < 0)
        CvSNMPRaise(-511);
    if (bytes.empty())
        return syntax == CV_SNMP_DISPLAY_STR ? std::string() : std::string(kNull);
    if (std::size_t(width) > bytes.size())
        CvSNMPRaise(-517);
    // A MAC address has six bytes but is no number; it is shown from the raw bytes as hexadecimal
    // text.
    std::uint64_t n = width > 0 && width != 6 ? readLittleEndian(bytes, 0, width) : 0;
    switch (syntax) {
    case CV_SNMP_BOOLEAN:
    case CV_SNMP_P_BOOL8:
    case CV_SNMP_P_BOOL16: return n ? "true" : "false";
    case CV_SNMP_INTEGER: return std::to_string(std::int32_t(std::uint32_t(n)));
    case CV_SNMP_COUNTER:
    case CV_SNMP_GAUGE:
    case CV_SNMP_UINTEGER: return std::to_string(std::uint32_t(n));
    // The narrow signed type restores the sign: the byte FF gives -1 here and 255 for the unsigned
    // syntax below.
    case CV_SNMP_P_INT8: return std::to_string(std::int8_t(std::uint8_t(n)));
    case CV_SNMP_P_UINT8: return std::to_string(std::uint8_t(n));
    case CV_SNMP_P_INT16: return std::to_string(std::int16_t(std::uint16_t(n)));
    case CV_SNMP_P_UINT16: return std::to_string(std::uint16_t(n));
    case CV_SNMP_IPADDRESS:
    case CV_SNMP_NSAPADDR: {
        std::vector<std::uint32_t> ids;
        for (int i = 0; i < 4; ++i)
            ids.push_back(static_cast<unsigned char>(bytes[std::size_t(i)]));
        return dotted(ids);
    }
    case CV_SNMP_OBJECT_ID: {
        std::vector<std::uint32_t> ids;
        // Takes whole groups of four bytes; a shorter remainder at the end is left out.
        for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4)
            ids.push_back(std::uint32_t(readLittleEndian(bytes, at, 4)));
        return dotted(ids);
    }
    case CV_SNMP_TIMETICKS: return snmppp::TimeTicks(std::uint32_t(n)).get_printable();
    case CV_SNMP_COUNTER64: return snmppp::Counter64(n).get_printable();
    case CV_SNMP_DOUBLE: return plat::FloatToStr(bytesDouble(bytes));
    case CV_SNMP_DATETIME: return dateText(bytesDouble(bytes));
    case CV_SNMP_BIT_STR:
    case CV_SNMP_OCTET_STR:
    case CV_SNMP_OPAQUE:
    case CV_SNMP_MACADDRESS: return hexText(bytes);
    case CV_SNMP_DISPLAY_STR: return bytes;
    default: return kNull; // NULL
    }
}

// Cuts the bytes of one field out of a larger block, for DecodePartialData to read. An empty block
// gives an empty field, so a control without data shows no value and raises no error.
std::string ExtractPartialData(const std::string& bytes, int offset, int syntax)
{
    int width = partWidth(syntax);
    if (width < 0)
        CvSNMPRaise(-511);
    if (bytes.empty())
        return {};
    // The whole field must lie in the block: with 10 bytes, an integer at offset 8 would need 12
    // and raises -518. A variable-length field must start before the end, while NULL may also
    // stand right at it because it takes no bytes.
    if (offset < 0 || std::size_t(offset) + std::size_t(width) > bytes.size() ||
        (width == 0 && std::size_t(offset) >= bytes.size() && syntax != CV_SNMP_NULL))
        CvSNMPRaise(-518);
    if (syntax == CV_SNMP_NULL)
        return {};
    // A field of variable length runs to the end of the block, so it has to be the last one there.
    return width == 0 ? bytes.substr(std::size_t(offset)) : bytes.substr(std::size_t(offset), std::size_t(width));
}

} // namespace cvsnmp
