#pragma once
// Text helpers every layer shares. Comparison as the programs' names and keys need it: ASCII
// letters compare without regard to case, every other byte as it is (section and key names,
// registry paths, SQL words, labels).
#include <string>
#include <string_view>

namespace plat {

inline char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

inline std::string lowerText(std::string s)
{
    for (char& c : s)
        c = lowerAscii(c);
    return s;
}

// TEXT with its first WHAT (if any) replaced by WITH.
inline std::string replaceFirst(std::string text, std::string_view what, std::string_view with)
{
    std::size_t p = text.find(what);
    if (p != std::string::npos)
        text.replace(p, what.size(), with);
    return text;
}

// TEXT without the characters of CHARS at its start and its end. (The class library's rule, every
// character up to the blank, is plat::Trim of plat/Rtl.h.)
inline std::string_view trimmed(std::string_view text, std::string_view chars)
{
    const std::size_t first = text.find_first_not_of(chars);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

// TEXT without the characters of CHARS at its start.
inline std::string_view trimmedLeft(std::string_view text, std::string_view chars)
{
    const std::size_t first = text.find_first_not_of(chars);
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// TEXT without the characters of CHARS at its end.
inline std::string_view trimmedRight(std::string_view text, std::string_view chars)
{
    const std::size_t last = text.find_last_not_of(chars);
    return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Whether every character of TEXT is a decimal digit (true for an empty text).
inline bool allDigits(std::string_view text)
{
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The value of a hexadecimal digit of either case; -1 for any other character.
inline int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace plat
