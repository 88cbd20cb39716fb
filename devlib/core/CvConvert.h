#pragma once
// Small value types and text conversions shared by every layer of the device library: number
// lists parsed from separated texts, option lists that serve as label tables, byte strings
// exchanged as hex text, and the text forms of MAC addresses, IPv4 addresses and time ticks.
#include <cstdint>
#include <deque>
#include <string>
#include <type_traits>
#include <vector>

namespace devlib {

// One entry of a label table. Integer tables use {value, label}; text tables {key, label}.
// A table ends with an entry whose label is null.
struct OidLabel {
    int32_t value = 0;
    const char* label = nullptr;
    const char* key = nullptr;
};

// A list of numbers parsed from a text such as "1.3.6" (separator ".") or "0,2,5" (separator ",").
template <typename T>
class CvNumList {
public:
    CvNumList() = default;
    explicit CvNumList(char separator) : separator_(separator) {}

    char separator() const { return separator_; }
    void setSeparator(char c) { separator_ = c; }

    // Replaces the contents by the numbers of the text. Digits build an item in the arithmetic of
    // T (wrapping at its width), a separator moves to the next item, so "5." gives 5, 0 and "1..2"
    // gives 1, 0, 2. Any other character refuses the whole text: the list is left empty.
    bool Parse(const std::string& text)
    {
        items_.clear();
        if (text.empty())
            return true;
        std::vector<T> items(CountParts(text, separator_), T(0));
        size_t at = 0;
        for (char c : text) {
            if (c == separator_) {
                ++at;
            } else if (c >= '0' && c <= '9') {
                using U = std::make_unsigned_t<T>;
                items[at] = static_cast<T>(static_cast<U>(static_cast<U>(items[at]) * U(10) + U(c - '0')));
            } else {
                return false;
            }
        }
        items_ = std::move(items);
        return true;
    }

    static size_t CountParts(const std::string& text, char separator)
    {
        if (text.empty())
            return 0;
        size_t n = 1;
        for (char c : text)
            n += (c == separator);
        return n;
    }

    int Count() const { return static_cast<int>(items_.size()); }
    T Get(int index) const { return items_.at(static_cast<size_t>(index)); }
    const std::vector<T>& Items() const { return items_; }
    void Add(T v) { items_.push_back(v); }

    // Items from `start`, at most `count` of them (0: to the end), joined with the separator.
    std::string ToText(int start = 0, int count = 0) const
    {
        std::string s;
        if (start < 0)
            start = 0;
        size_t end = items_.size();
        if (count > 0 && size_t(start) + size_t(count) < end)
            end = size_t(start) + size_t(count);
        for (size_t i = size_t(start); i < end; ++i) {
            if (i > size_t(start))
                s += separator_;
            s += std::to_string(items_[i]);
        }
        return s;
    }

private:
    std::vector<T> items_;
    char separator_ = '.';
};

// A growable label table of integer values (or text values, kept in the entries' key).
// A label table taken from the list (Entries()) stays readable until the list itself goes: a
// change builds a new table and keeps the earlier ones, so a form that still shows an old table
// never reads freed texts.
class CvOptionList {
public:
    CvOptionList();
    CvOptionList(const CvOptionList&) = delete;
    CvOptionList& operator=(const CvOptionList&) = delete;

    void Add(int32_t value, const std::string& text);
    void AddText(const std::string& value, const std::string& text);
    void Clear();
    // Removes the first entry whose text equals `text` without regard to letter case; nothing
    // happens when none does.
    void Remove(const std::string& text);
    // Makes this list an independent copy of `source` and returns it.
    CvOptionList& Assign(const CvOptionList& source);
    // Replaces the options by the lines "value,name" of a text file (each line trimmed; the value
    // is the text before the first comma as it stands, the name the trimmed rest; lines without a
    // comma are skipped). Text values, or decimal numbers (leading digits, 0 without) when
    // `textValues` is false. A file that cannot be opened leaves the list as it was (false).
    bool LoadFromFile(const std::string& path, bool textValues);
    // Position of the first option with this number (-1 when none or no entries).
    static int IndexOfValue(const OidLabel* entries, int32_t value);
    // Position of the first option whose text value equals `value` without regard to case.
    static int IndexOfTextValue(const OidLabel* entries, const std::string& value);
    int Count() const { return static_cast<int>(items_.size()); }
    // The entries as a label table ended by an entry without label. Null while the list is empty.
    const OidLabel* Entries() const;

private:
    struct Item {
        int32_t value = 0;
        const char* text = nullptr;
        const char* key = nullptr; // set for an entry with a text value
    };
    const char* keep(const std::string& text);
    void rebuild();
    std::vector<Item> items_;
    std::deque<std::string> texts_;            // every text ever held; addresses never move
    std::deque<std::vector<OidLabel>> tables_; // the current table last, earlier ones kept
    mutable bool handedOut_ = false;           // the current table was given to a caller
};

// Appends the pieces of `text` between separators to `out`, empty pieces included ("a,,b," gives
// "a", "", "b", ""); an empty text appends nothing.
void SplitText(const std::string& text, std::vector<std::string>& out, char separator = ',');

// A length-counted byte string, exchanged as hex text.
class CvBinaryString {
public:
    CvBinaryString() = default;
    explicit CvBinaryString(size_t count) : bytes_(count, 0) {}
    // The bytes of a hex text (two digits a byte, an odd last digit ignored); a text with a
    // character that is not a hex digit gives the empty string.
    explicit CvBinaryString(const std::string& hex);
    CvBinaryString(const uint8_t* bytes, size_t count) : bytes_(bytes, bytes + count) {}

    // Strict form: false (and `out` unchanged) when the text holds a character that is not a hex digit.
    static bool FromHexText(const std::string& hex, CvBinaryString& out);
    void Assign(const CvBinaryString& other) { bytes_ = other.bytes_; }

    uint32_t Length() const { return static_cast<uint32_t>(bytes_.size()); }
    const uint8_t* Data() const { return bytes_.data(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

std::string BinaryToHexText(const CvBinaryString& bytes);
std::string BinaryToHexText(const uint8_t* bytes, size_t count);
std::string MacToText(const uint8_t mac[6]);
// False (bytes untouched) unless the text is exactly 12 hex digits.
bool MacFromText(const std::string& text, uint8_t mac[6]);
std::string IpBytesToText(const uint8_t ip[4]);
// The dotted address in network order; false (bytes untouched) when the text is no IPv4 address.
bool IpTextToBytes(const std::string& text, uint8_t ip[4]);
// Strictly four decimal numbers 0-255 separated by dots.
bool IsDottedQuad(const std::string& text, uint8_t ip[4] = nullptr);

std::string TimeTicksToText(uint32_t days, uint32_t hours, uint32_t minutes, uint32_t seconds);
std::string TimeTicksToText(uint32_t ticks);
// Reads "<d>days, <h>:<m>:<s>"; false (nothing written) when the text is not in that form.
bool TextToTimeTicksParts(const std::string& text, int32_t& days, int32_t& hours, int32_t& minutes, int32_t& seconds);
uint32_t TimeTicksFromParts(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, uint32_t* out = nullptr);
void TimeTicksToParts(uint32_t ticks, uint32_t& days, uint32_t& hours, uint32_t& minutes, uint32_t& seconds);

// Label look-ups; a null table behaves as a table without entries. Texts compare without regard to case.
std::string LabelOfValue(const OidLabel* table, int32_t value);
std::string LabelOfKey(const OidLabel* table, const std::string& key);
int32_t ValueOfLabel(const OidLabel* table, const std::string& label); // else the text read as atol does
std::string KeyOfLabel(const OidLabel* table, const std::string& label);
int IndexOfLabel(const OidLabel* table, const std::string& label);
int CountOptions(const OidLabel* table);
// The label's entry, or null.
const OidLabel* FindLabel(const OidLabel* table, const std::string& label);

// Number reading. AtolText reads as atol does (leading blanks, sign, digits up to the first other
// character, 0 without digits), modulo 2^32. The strict forms refuse a text holding anything but
// blanks around an optionally signed run of digits; an empty or blank text reads as 0.
int32_t AtolText(const std::string& text);
bool ParseDecimal32(const std::string& text, uint32_t& value);
bool ParseDecimal64(const std::string& text, uint64_t& value);

} // namespace devlib
