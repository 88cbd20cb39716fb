/*
 * Converts between values and their display texts (decimal numbers, hex strings, MAC and IPv4
 * addresses, time ticks) and keeps option lists that pair a value or text key with a label.
 * CvOptionList copies incoming texts into its own store and rebuilds a flat OidLabel table as
 * items change; Entries hands out a raw pointer to the newest table. The look-up functions walk
 * such a table until a row with a null label and accept a null table as empty. Look-ups from value
 * or key to label, and back, return a form of their input when nothing matches.
 */
#include "CvConvert.h"

#include <plat/Paths.h>
#include <plat/Rtl.h>
#include <plat/Text.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>

namespace devlib {

// ---------------------------------------------------------------- texts

int32_t AtolText(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Unsigned arithmetic makes overflow wrap instead of being undefined: "4294967295" gives -1.
    // Parsing stops at the first non-digit, so "12ab" gives 12 and text without digits gives 0.
    uint32_t v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        v = v * 10 + uint32_t(text[i++] - '0');
    return static_cast<int32_t>(negative ? 0u - v : v);
}

// Stricter than AtolText: a stray character or a lone sign fails and leaves value untouched, while
// blank text succeeds as 0. Magnitude is not checked, so digits beyond 64 bits wrap.
bool ParseDecimal64(const std::string& text, uint64_t& value)
{
    // The blanks std::isspace knows.
    const std::string_view number = plat::trimmed(text, " \t\n\v\f\r");
    if (number.empty()) {
        value = 0;
        return true;
    }
    size_t i = 0;
    const size_t n = number.size();
    bool negative = false;
    if (number[i] == '+' || number[i] == '-')
        negative = number[i++] == '-';
    if (i == n)
        return false;
    uint64_t v = 0;
    for (; i < n; ++i) {
        if (number[i] < '0' || number[i] > '9')
            return false;
        v = v * 10 + uint64_t(number[i] - '0');
    }
    // Negative input is stored as its two's complement, so "-1" becomes 18446744073709551615.
    value = negative ? 0 - v : v;
    return true;
}

bool ParseDecimal32(const std::string& text, uint32_t& value)
{
    uint64_t v;
    if (!ParseDecimal64(text, v))
        return false;
    // Keeps the low 32 bits: "-1" becomes 4294967295 and "4294967296" becomes 0.
    value = static_cast<uint32_t>(v);
    return true;
}

// ---------------------------------------------------------------- option lists

CvOptionList::CvOptionList() = default;

// The returned pointer ends up in items_ and in published tables, so texts_ must be a container
// that leaves its existing strings in place when another is appended.
const char* CvOptionList::keep(const std::string& text)
{
    texts_.push_back(text);
    return texts_.back().c_str();
}

void CvOptionList::Add(int32_t value, const std::string& text)
{
    items_.push_back(Item{value, keep(text), nullptr});
    rebuild();
}

void CvOptionList::AddText(const std::string& value, const std::string& text)
{
    // The value stays 0 for keyed items; a non-null key is what marks a row as text-valued.
    items_.push_back(Item{0, keep(text), keep(value)});
    rebuild();
}

void CvOptionList::Clear()
{
    // Texts and tables are left alone because pointers from Entries may still refer to them.
    // Entries checks items_ first, so the old table is not returned while the list is empty.
    items_.clear();
}

void CvOptionList::Remove(const std::string& text)
{
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (plat::sameText(it->text, text)) {
            // Only the first match goes. The return right after matters, since erase invalidates
            // the iterator.
            items_.erase(it);
            if (!items_.empty())
                rebuild();
            return;
        }
    }
}

CvOptionList& CvOptionList::Assign(const CvOptionList& source)
{
    // Without this check, Clear would empty the very items about to be copied.
    if (&source == this)
        return *this;
    Clear();
    // Texts are copied through keep, so this list does not depend on the source staying alive.
    // Filling items_ directly means one rebuild instead of one per item.
    for (const Item& item : source.items_)
        items_.push_back(Item{item.value, keep(item.text), item.key ? keep(item.key) : nullptr});
    if (!items_.empty())
        rebuild();
    return *this;
}

const OidLabel* CvOptionList::Entries() const
{
    if (items_.empty())
        return nullptr;
    // From here on rebuild must not drop this table; later changes go into a new one, and the
    // caller's pointer keeps showing the old contents.
    handedOut_ = true;
    return tables_.back().data();
}

bool CvOptionList::LoadFromFile(const std::string& path, bool textValues)
{
    // Read whole as files read back are (no link, no pipe, bounded), then taken line by line.
    std::string text;
    if (!plat::readFile(path, text))
        return false;
    // An empty text takes /dev/null because fmemopen may refuse a zero-sized buffer. The stream
    // reads straight from text, which must outlive it.
    std::FILE* f = text.empty() ? std::fopen("/dev/null", "re") : ::fmemopen(text.data(), text.size(), "r");
    if (!f)
        return false;
    // Cleared only once the file has been read and opened, so a failed load keeps the previous
    // items.
    Clear();
    char buf[1024];
    while (std::fgets(buf, sizeof buf, f)) {
        const std::string line = plat::Trim(buf);
        // The first comma splits the line, so "3,a,b" gives value 3 and label "a,b". Lines without
        // a comma are skipped.
        const size_t comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        const std::string name = plat::Trim(line.substr(comma + 1));
        if (textValues) {
            AddText(line.substr(0, comma), name);
        } else {
            int64_t n = 0;
            // Capping at every step keeps n far from 64-bit overflow: "99999999999,x" ends as
            // INT32_MAX. A line that does not start with a digit gets value 0.
            for (size_t i = 0; i < comma && line[i] >= '0' && line[i] <= '9'; ++i)
                n = std::min<int64_t>(n * 10 + (line[i] - '0'), INT32_MAX);
            Add(static_cast<int32_t>(n), name);
        }
    }
    std::fclose(f);
    return true;
}

int CvOptionList::IndexOfValue(const OidLabel* entries, int32_t value)
{
    // Keyed rows are skipped because their value is a filler 0 that would otherwise match a search
    // for 0.
    for (int i = 0; entries && entries[i].label; ++i)
        if (!entries[i].key && entries[i].value == value)
            return i;
    return -1;
}

int CvOptionList::IndexOfTextValue(const OidLabel* entries, const std::string& value)
{
    for (int i = 0; entries && entries[i].label; ++i)
        if (entries[i].key && plat::sameText(entries[i].key, value))
            return i;
    return -1;
}

// Appends to out without clearing it. Empty fields are kept: "a,,b" gives "a", "", "b", and "a,"
// gives "a", "". Empty text adds nothing.
void SplitText(const std::string& text, std::vector<std::string>& out, char separator)
{
    if (text.empty())
        return;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

void CvOptionList::rebuild()
{
    // A table nobody has seen yet is replaced; one handed out stays as it is.
    if (!tables_.empty() && !handedOut_)
        tables_.pop_back();
    handedOut_ = false;
    std::vector<OidLabel> table;
    table.reserve(items_.size() + 1);
    for (const Item& item : items_)
        table.push_back(OidLabel{item.value, item.text, item.key});
    // The empty row ends the table; its null label is what stops the look-up loops.
    table.push_back(OidLabel{});
    tables_.push_back(std::move(table));
}

// ---------------------------------------------------------------- binary strings

bool CvBinaryString::FromHexText(const std::string& hex, CvBinaryString& out)
{
    // Checking every digit before converting means out is unchanged on failure.
    for (char c : hex) {
        if (plat::hexDigit(c) < 0)
            return false;
    }
    // Two digits make one byte, high half first: "3F" becomes 3 * 16 + 15 = 63. With an odd count
    // the last digit is checked but produces no byte.
    std::vector<uint8_t> bytes(hex.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(plat::hexDigit(hex[2 * i]) * 16 + plat::hexDigit(hex[2 * i + 1]));
    out.bytes_ = std::move(bytes);
    return true;
}

CvBinaryString::CvBinaryString(const std::string& hex)
{
    // The result is not looked at, so text that is not hex leaves the object without bytes.
    FromHexText(hex, *this);
}

std::string BinaryToHexText(const uint8_t* bytes, size_t count)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string s;
    s.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        s += kHexDigits[bytes[i] >> 4];
        s += kHexDigits[bytes[i] & 0x0F];
    }
    return s;
}

std::string BinaryToHexText(const CvBinaryString& bytes)
{
    return BinaryToHexText(bytes.Data(), bytes.Length());
}

std::string MacToText(const uint8_t mac[6])
{
    return fmt::format("{:02X}{:02X}{:02X}{:02X}{:02X}{:02X}", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
}

bool MacFromText(const std::string& text, uint8_t mac[6])
{
    // Exactly 12 digits guarantee the 6 bytes that the copy below reads.
    if (text.size() != 12)
        return false;
    CvBinaryString b;
    if (!CvBinaryString::FromHexText(text, b))
        return false;
    std::memcpy(mac, b.Data(), 6);
    return true;
}

// ---------------------------------------------------------------- IPv4 texts

std::string IpBytesToText(const uint8_t ip[4])
{
    return fmt::format("{}.{}.{}.{}", ip[0], ip[1], ip[2], ip[3]);
}

bool IpTextToBytes(const std::string& text, uint8_t ip[4])
{
    in_addr a{};
    if (text.empty() || inet_aton(text.c_str(), &a) == 0)
        return false;
    // s_addr is in network byte order, so a plain copy puts the leftmost number in ip[0].
    std::memcpy(ip, &a.s_addr, 4);
    return true;
}

bool IsDottedQuad(const std::string& text, uint8_t ip[4])
{
    uint8_t out[4];
    int part = 0;
    unsigned v = 0;
    int digits = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        // A pretend dot after the end closes the last part through the same branch as the others.
        // With "1.2.3.4." the real final dot closes the 4, and the pretend one then finds no
        // digits and fails.
        char c = i < text.size() ? text[i] : '.';
        if (c == '.') {
            // The part check also keeps writes inside out.
            if (digits == 0 || part > 3)
                return false;
            out[part++] = static_cast<uint8_t>(v);
            v = 0;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            v = v * 10 + unsigned(c - '0');
            if (++digits > 3 || v > 255)
                return false;
        } else {
            return false;
        }
    }
    if (part != 4)
        return false;
    // ip may be null when only the check is wanted, and it is written only after the whole text
    // has passed.
    if (ip)
        std::memcpy(ip, out, 4);
    return true;
}

// ---------------------------------------------------------------- time ticks

std::string TimeTicksToText(uint32_t days, uint32_t hours, uint32_t minutes, uint32_t seconds)
{
    return fmt::format("{}days, {:02}:{:02}:{:02}", days, hours, minutes, seconds);
}

std::string TimeTicksToText(uint32_t ticks)
{
    uint32_t d, h, m, s;
    TimeTicksToParts(ticks, d, h, m, s);
    return TimeTicksToText(d, h, m, s);
}

bool TextToTimeTicksParts(const std::string& text, int32_t& days, int32_t& hours, int32_t& minutes, int32_t& seconds)
{
    size_t d = text.find("days, ");
    if (d == std::string::npos)
        return false;
    // 6 is the length of "days, ". The outputs are assigned only after both colons are found.
    std::string rest = text.substr(d + 6);
    size_t c1 = rest.find(':');
    if (c1 == std::string::npos)
        return false;
    size_t c2 = rest.find(':', c1 + 1);
    if (c2 == std::string::npos)
        return false;
    // AtolText makes this lenient: missing digits count as 0 and ranges are not checked.
    days = AtolText(text.substr(0, d));
    hours = AtolText(rest.substr(0, c1));
    minutes = AtolText(rest.substr(c1 + 1, c2 - c1 - 1));
    seconds = AtolText(rest.substr(c2 + 1));
    return true;
}

uint32_t TimeTicksFromParts(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, uint32_t* out)
{
    // The sum is taken in 64 bits so the products cannot overflow, then scaled to hundredths of a
    // second. The result wraps at 32 bits: 497 days still fit, while 498 days come out as 7752704.
    int64_t total = (int64_t(days) * 86400 + int64_t(hours) * 3600 + int64_t(minutes) * 60 + seconds) * 100;
    auto ticks = static_cast<uint32_t>(static_cast<uint64_t>(total));
    if (out)
        *out = ticks;
    return ticks;
}

void TimeTicksToParts(uint32_t ticks, uint32_t& days, uint32_t& hours, uint32_t& minutes, uint32_t& seconds)
{
    // Ticks are hundredths of a second, 8640000 to a day. 9006150 splits into 1 day, 1 hour, 1
    // minute and 1 second; the remaining 50 ticks are dropped.
    days = ticks / 8640000;
    hours = (ticks % 8640000) / 360000;
    minutes = (ticks % 360000) / 6000;
    seconds = (ticks % 6000) / 100;
}

// ---------------------------------------------------------------- label look-ups

std::string LabelOfValue(const OidLabel* table, int32_t value)
{
    for (const OidLabel* e = table; e && e->label; ++e) {
        if (e->value == value)
            return e->label;
    }
    // An unknown value is shown as its number, which ValueOfLabel can turn back through AtolText.
    return std::to_string(value);
}

std::string LabelOfKey(const OidLabel* table, const std::string& key)
{
    for (const OidLabel* e = table; e && e->label; ++e) {
        if (e->key && plat::sameText(e->key, key))
            return e->label;
    }
    return key;
}

const OidLabel* FindLabel(const OidLabel* table, const std::string& label)
{
    for (const OidLabel* e = table; e && e->label; ++e) {
        if (plat::sameText(e->label, label))
            return e;
    }
    return nullptr;
}

int32_t ValueOfLabel(const OidLabel* table, const std::string& label)
{
    const OidLabel* e = FindLabel(table, label);
    return e ? e->value : AtolText(label);
}

std::string KeyOfLabel(const OidLabel* table, const std::string& label)
{
    const OidLabel* e = FindLabel(table, label);
    // Both an unknown label and a row without a key give the label itself back.
    return e && e->key ? std::string(e->key) : label;
}

int IndexOfLabel(const OidLabel* table, const std::string& label)
{
    const OidLabel* e = FindLabel(table, label);
    // The pointer difference is the row number, valid because FindLabel returns a row of this same
    // table.
    return e ? static_cast<int>(e - table) : -1;
}

int CountOptions(const OidLabel* table)
{
    int n = 0;
    for (const OidLabel* e = table; e && e->label; ++e)
        ++n;
    return n;
}

} // namespace devlib
