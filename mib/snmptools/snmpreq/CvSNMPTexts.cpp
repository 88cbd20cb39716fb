// Option lists, the name lists of the variable tables, and the checks of value texts.
#include "CvSNMPRequest.h"

#include <QString>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace cvsnmp {

namespace {

// Without case sensitivity both texts are read as UTF-8 and compared through QString, so letters
// outside ASCII fold as well, which a byte-by-byte tolower would not do.
bool sameText(const std::string& a, const std::string& b, bool caseSensitive)
{
    if (caseSensitive)
        return a == b;
    // Equal bytes settle the answer without building two QStrings; the lookups below call this
    // once per entry until one matches.
    if (a.size() == b.size() && a == b)
        return true;
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

// A whole decimal integer of 32 bits (blanks around allowed), as the class library reads one.
bool readInteger(const std::string& text, std::int32_t& out)
{
    const char* p = text.c_str();
    while (*p == ' ')
        ++p;
    if (!*p)
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so a stale ERANGE from an
    // earlier call would make a good number fail here.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    // end == p means no digits were found, as for "abc". The value is read in 64 bits and then
    // held to 32, so "2147483648" is refused instead of wrapping to a negative number.
    if (end == p || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return false;
    while (*end == ' ')
        ++end;
    if (*end)
        return false;
    out = std::int32_t(v);
    return true;
}

} // namespace

// The table ends at the first row whose label is null. The value cannot mark the end, because 0 is
// a real value in some tables (SVT_SV below). A null table counts as empty.
int CountOptionRows(const CvOption* rows)
{
    int n = 0;
    if (rows)
        while (rows[n].label)
            ++n;
    return n;
}

// The value kind has to be set before Append runs, since Append reads it to decide which member of
// a row's value to take.
CvOptionList::CvOptionList(const CvOption* rows, int valueKind, bool caseSensitive)
    : valueKind_(valueKind), caseSensitive_(caseSensitive)
{
    Append(rows);
}

// Adds rows behind the ones already held. The searches return the first match, so where a label or
// value occurs twice the earlier row wins. A null value text is stored as an empty text.
void CvOptionList::Append(const CvOption* rows)
{
    int n = CountOptionRows(rows);
    for (int i = 0; i < n; ++i) {
        Entry e;
        e.label = rows[i].label;
        if (valueKind_ == CV_STR_VALUE_OPTION)
            e.text = rows[i].value.text ? rows[i].value.text : "";
        else
            e.number = rows[i].value.number;
        entries_.push_back(std::move(e));
    }
}

const CvOptionList::Entry& OptionAt(const CvOptionList& list, int position)
{
    return list.at(position);
}

// Gives the position of the first matching label, or -1; callers must test for -1 before they use
// it with at().
int FindOptionByLabel(const CvOptionList& list, const std::string& text)
{
    for (int i = 0; i < list.count(); ++i)
        if (sameText(list.at(i).label, text, list.caseSensitive()))
            return i;
    return -1;
}

// A text list compares value texts under the list's case rule. A numeric list compares numbers, so
// " 2 " and "02" both find the row with value 2, and a text that is no 32-bit integer finds
// nothing.
int FindOptionByValue(const CvOptionList& list, const std::string& text)
{
    if (list.valueKind() == CV_STR_VALUE_OPTION) {
        for (int i = 0; i < list.count(); ++i)
            if (sameText(list.at(i).text, text, list.caseSensitive()))
                return i;
        return -1;
    }
    std::int32_t v = 0;
    if (text == "(NULL)" || !readInteger(text, v))
        return -1;
    for (int i = 0; i < list.count(); ++i)
        if (list.at(i).number == v)
            return i;
    return -1;
}

// A value without a row comes back unchanged, so unlisted values stay visible. With the access
// names below, "6" gives "readwrite" and "5" stays "5".
std::string OptionValueToLabel(const CvOptionList& list, const std::string& text)
{
    int i = FindOptionByValue(list, text);
    return i >= 0 ? list.at(i).label : text;
}

// The way back from a shown label to the value behind it: "readwrite" gives "6". A text that
// matches no label is taken as a value already and returned as it is, so calling this on a plain
// value does no harm.
std::string OptionLabelToValue(const CvOptionList& list, const std::string& text)
{
    int i = FindOptionByLabel(list, text);
    if (i < 0)
        return text;
    const auto& e = list.at(i);
    return list.valueKind() == CV_STR_VALUE_OPTION ? e.text : std::to_string(e.number);
}

// A null list means the variable has no options; the text then passes through, which spares
// callers the test.
std::string OptionValueToLabel(const CvOptionList* list, const std::string& text)
{
    return list ? OptionValueToLabel(*list, text) : text;
}

std::string OptionLabelToValue(const CvOptionList* list, const std::string& text)
{
    return list ? OptionLabelToValue(*list, text) : text;
}

// ---- name lists ----

namespace {

// The closing row with the null label is what stops CountOptionRows, so new rows go before it.
const CvOption kItemTypeRows[] = {{0, "SVT_SV"}, {1, "MVT_SV"}, {2, "MVT_FMV"}, {3, "MVT_UMV"}, {0, nullptr}};
const CvOption kSyntaxRows[] = {{CV_SNMP_INTEGER, "integer"},
                                {CV_SNMP_BIT_STR, "bitstr"},
                                {CV_SNMP_OCTET_STR, "octetstr"},
                                {CV_SNMP_NULL, "null"},
                                {CV_SNMP_OBJECT_ID, "objectid"},
                                {CV_SNMP_IPADDRESS, "ipaddress"},
                                {CV_SNMP_COUNTER, "counter"},
                                {CV_SNMP_GAUGE, "guage"},
                                {CV_SNMP_TIMETICKS, "timeticks"},
                                {CV_SNMP_OPAQUE, "opaque"},
                                {CV_SNMP_COUNTER64, "counter64"},
                                {CV_SNMP_BOOLEAN, "boolean"},
                                {CV_SNMP_NSAPADDR, "nsapaddr"},
                                {CV_SNMP_UINTEGER, "uinteger"},
                                {CV_SNMP_DOUBLE, "double"},
                                {CV_SNMP_MACADDRESS, "macaddress"},
                                {CV_SNMP_DATETIME, "datetime"},
                                {CV_SNMP_DISPLAY_STR, "displaystr"},
                                {CV_SNMP_P_BOOL8, "bool8"},
                                {CV_SNMP_P_INT8, "int8"},
                                {CV_SNMP_P_UINT8, "uint8"},
                                {CV_SNMP_P_BOOL16, "bool16"},
                                {CV_SNMP_P_INT16, "int16"},
                                {CV_SNMP_P_UINT16, "uint16"},
                                {0, nullptr}};
// 6 is 2 and 4 together, but the lookup compares whole numbers and not bits: a combination without
// its own row, such as 10, finds no name.
const CvOption kAccessRows[] = {{1, "notaccess"}, {2, "readonly"}, {4, "writeonly"}, {6, "readwrite"},
                                {8, "derived"},   {16, "hidden"},  {32, "invalid"},  {0, nullptr}};

} // namespace

// The list is built on the first call and the same object is handed out afterwards, so the
// reference stays good until the program's static objects are destroyed.
const CvOptionList& CvSNMPItemTypeNames()
{
    static const CvOptionList list(kItemTypeRows, CV_NUM_VALUE_OPTION);
    return list;
}

const CvOptionList& CvSNMPSyntaxNames()
{
    static const CvOptionList list(kSyntaxRows, CV_NUM_VALUE_OPTION);
    return list;
}

const CvOptionList& CvSNMPAccessNames()
{
    static const CvOptionList list(kAccessRows, CV_NUM_VALUE_OPTION);
    return list;
}

// ---- value text checks ----

bool IsIpAddressText(const std::string& text)
{
    if (text.empty() || text.size() >= 16 || text.front() == '.' || text.back() == '.')
        return false;
    int parts = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '.') {
            if (text[j] < '0' || text[j] > '9')
                return false;
            ++j;
        }
        // Every part holds 1 to 3 digits: two dots in a row leave an empty part.
        if (j == i || j - i > 3 || std::stoi(text.substr(i, j - i)) > 255)
            return false;
        ++parts;
        i = j + 1;
    }
    return parts == 4;
}

// Six pairs of hexadecimal digits with dots between them, such as "00.1A.2B.3C.4D.5E": 12 digits
// and 5 dots make 17 characters, and the dots stand at positions 2, 5, 8, 11 and 14.
bool IsMacAddressText(const std::string& text)
{
    if (text.size() != 17)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 3 == 2) {
            if (text[i] != '.')
                return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

// Digits with single dots between them; a leading dot is refused, so "1.3.6" passes and ".1.3.6"
// does not. The size of each number is not checked.
bool IsOidText(const std::string& text)
{
    if (text.empty() || text.front() == '.' || text.back() == '.')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.') {
            // Reading i + 1 stays inside the text because the last character was found above not
            // to be a dot.
            if (text[i + 1] == '.')
                return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// "1F" gives "31". The result text is left untouched when the input is not exactly two hexadecimal
// digits.
bool HexByteToDecimal(const std::string& text, std::string& decimal)
{
    if (text.size() != 2)
        return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        c = char(std::toupper(static_cast<unsigned char>(c)));
        return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    int hi = digit(text[0]);
    int lo = digit(text[1]);
    if (hi < 0 || lo < 0)
        return false;
    decimal = std::to_string(hi * 16 + lo);
    return true;
}

// Writes the holder on success and the message on failure, so a refused value leaves the earlier
// one in place.
bool ConvertSetValue(std::string& holder, const std::string& value, int syntax, std::string& message)
{
    switch (syntax) {
    // The dots are dropped because the later conversion to bytes wants contiguous hexadecimal
    // digits. The digits are not checked here; hexBytes raises -511 for bad ones when the value is
    // sent.
    case CV_SNMP_BIT_STR: holder = ReplaceAll(value, ".", ""); return true;
    case CV_SNMP_OBJECT_ID:
        if (!IsOidText(value)) {
            message = "Invalid [Object Identifier] format!";
            return false;
        }
        break;
    case CV_SNMP_IPADDRESS:
        if (!IsIpAddressText(value)) {
            message = "Invalid [IP Address] format!";
            return false;
        }
        break;
    case CV_SNMP_MACADDRESS:
        if (!IsMacAddressText(value)) {
            message = "Invalid [MAC Address] format!";
            return false;
        }
        holder = ReplaceAll(value, ".", "");
        return true;
    default: break;
    }
    holder = value;
    return true;
}

// Works from left to right over matches that do not overlap, and does not search the replacement
// again: "aaa" with "aa" replaced by "b" gives "ba".
std::string ReplaceAll(const std::string& source, const std::string& search, const std::string& replacement)
{
    // An empty search text would match at the same position again and again without moving on.
    if (search.empty())
        return source;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = source.find(search); at != std::string::npos; at = source.find(search, from)) {
        out.append(source, from, at - from);
        out += replacement;
        from = at + search.size();
    }
    out.append(source, from, std::string::npos);
    return out;
}

// Sets the pointers to null without freeing what they point to, so the strings and option lists
// stay with their owners. A null table or a count of 0 does nothing.
void ClearVarTable(CvSNMPVar* rows, int n)
{
    for (int i = 0; rows && i < n; ++i) {
        rows[i].oid = nullptr;
        rows[i].label = nullptr;
        rows[i].syntax = 0;
        rows[i].access = 0;
        rows[i].options = nullptr;
        rows[i].value = nullptr;
        rows[i].receivedOid = nullptr;
    }
}

} // namespace cvsnmp
