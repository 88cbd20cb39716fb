#pragma once
// Run-time library functions of the class library the programs were written against, with its
// exact texts and formats: date/time formatting, number <-> text conversions, trimming.
// Plain C++ (no Qt): usable from the widget-free core libraries.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace plat {

// Raised by the text-to-number conversions; what() is the class library's message, for example
// "'abc' is not a valid integer value".
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Date and time as the class library holds it: days since 30 Dec 1899, the fraction is the time
// of day (0.5 = noon).
using TDateTime = double;

TDateTime Now();
// Replaces the clock of Now() for tests (an empty function restores the real one).
void setNowSource(std::function<TDateTime()> source);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& minute, int& second, int& msec);

// FormatDateTime with the class library's specifiers: d dd ddd dddd ddddd dddddd, m mm mmm mmmm
// (minutes right after h/hh), yy yyyy, h hh, n nn, s ss, z zzz, t tt, c, am/pm a/p ampm (the
// 12-hour clock), "/" and ":" separators, text in single or double quotes copied as is.
// English locale: AM/PM designators "AM" and "PM", short date "m/d/yyyy", long time "h:nn:ss AMPM".
std::string FormatDateTime(const std::string& format, TDateTime t);
std::string TimeToStr(TDateTime t);     // long time format
std::string DateToStr(TDateTime t);     // short date format
std::string DateTimeToStr(TDateTime t); // "c"
// Reads "m/d/yyyy[ h:nn[:ss][ AM|PM]]" (also "yyyy-mm-dd hh:nn:ss" and, with the year in front,
// "yyyy/mm/dd hh:nn:ss am"); raises
// EConvertError "'%s' is not a valid date and time" otherwise.
TDateTime StrToDateTime(const std::string& s);

// General real format, 15 significant digits: "0", "255", "4294967295", "3.5", "1E20", "1.5E-7".
std::string FloatToStr(double v);
// FormatFloat with the "0", "#", ".", "," and "E+00" placeholders and quoted literals;
// sections separated by ";" (positive;negative;zero).
std::string FormatFloat(const std::string& format, double v);
// Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const std::string& s);

std::string IntToStr(std::int64_t v);
std::string IntToHex(std::uint64_t v, int digits);
// Decimal, or hexadecimal with "$" or "0x"; leading blanks allowed; 32-bit signed range.
// Raises EConvertError "'%s' is not a valid integer value".
int StrToInt(const std::string& s);
int StrToIntDef(const std::string& s, int def);
std::int64_t StrToInt64(const std::string& s);
std::int64_t StrToInt64Def(const std::string& s, std::int64_t def);

// Removes the leading and trailing blanks and control characters (every byte <= ' ').
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
std::string UpperCase(const std::string& s); // ASCII letters only
std::string LowerCase(const std::string& s);

} // namespace plat
