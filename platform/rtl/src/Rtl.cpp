/*
 * Converts dates, numbers and text to and from each other without depending on Qt. Date work goes
 * through whole day numbers: the civil-date helpers turn them into year, month and day, split()
 * breaks a TDateTime into fields, and formatInto() walks a format text over those fields, calling
 * itself for composite specifiers. Integer parsing is shared by the raising and the defaulting
 * functions, and text that is refused is reported through convertError(). The one piece of state
 * that lasts between calls is the replaceable clock behind Now().
 */
#include "plat/Rtl.h"

#include <fmt/format.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace plat {

namespace {

// Days from 1899-12-30 to 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long daysFromCivil(int y, int m, int d)
{
    // Years are counted from March here, so the leap day comes last and January and February
    // belong to the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days, after which the calendar repeats. Subtracting 399 first
    // makes the division round down for negative years, which keeps yoe within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * mp + 2) / 5 is the number of days before month mp, with March as 0: for May, mp is 2
    // and 308 / 5 gives 61, the days of March and April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 moves the zero from 1 March of year 0 to 1 January 1970. That date gives era 4 and
    // doe 135080, and 584388 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of daysFromCivil(), with the same eras and March-based years; a change to one needs
// the matching change in the other.
void civilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4
    // - 1 is 145999, which still gives year 399 and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year that follows their March-based year.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Sunday comes first, to match Parts::weekday, which indexes this table directly.
const char* const kShortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kLongDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// Indexed by month - 1.
const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kLongMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// These four are formats in their own right: the composite specifiers and the *ToStr functions run
// them through formatInto().
constexpr const char* kShortDateFormat = "m/d/yyyy";
constexpr const char* kLongDateFormat = "dddd, mmmm d, yyyy";
constexpr const char* kShortTimeFormat = "h:nn AMPM";
constexpr const char* kLongTimeFormat = "h:nn:ss AMPM";

// A text that ends before the prefix does is no match, so callers may ask at any position. The
// casts are needed because tolower() is undefined for negative char values.
bool startsWithNoCase(const std::string& s, size_t pos, const char* prefix)
{
    for (size_t i = 0; prefix[i]; ++i) {
        if (pos + i >= s.size())
            return false;
        if (std::tolower(static_cast<unsigned char>(s[pos + i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// The fields of one moment, with month from 1 to 12 and weekday from 0 for Sunday to 6.
struct Parts {
    int year, month, day, hour, minute, second, msec, weekday;
};

Parts split(TDateTime t)
{
    Parts p{};
    // Round to the millisecond first so 0.99999 days do not show as 23:59:59 of the wrong day.
    const long long totalMs = std::llround(t * 86400000.0);
    // Division truncates toward zero, so a negative date leaves a negative remainder: -1.25 gives
    // day -1 and -21600000 ms, which becomes 06:00 on 29 December 1899.
    long long days = totalMs / 86400000;
    long long ms = totalMs % 86400000;
    if (ms < 0) {
        // The class library counts the time of day of a negative date as positive.
        ms = -ms;
    }
    civilFromDays(days - static_cast<long long>(kUnixEpochDays), p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    // Day 0 gives 6, Saturday, and day 1 gives 0, Sunday. The remainder is negative for days
    // before -6, hence the correction: day -7 gives -1, then 6.
    long long wd = (days + 6) % 7; // 1899-12-30 was a Saturday
    if (wd < 0)
        wd += 7;
    p.weekday = static_cast<int>(wd);
    return p;
}

// Whether an am/pm specifier follows in the format (the hours are then of a 12-hour clock).
bool hasAmPm(const std::string& f)
{
    // Scans the whole format, because the hour is usually written before its designator. Quoted
    // text is jumped over, so a literal "am/pm" does not switch the clock.
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"' || c == '\'') {
            const size_t e = f.find(c, i + 1);
            // An unclosed quote makes the rest of the format literal, so no specifier can follow.
            if (e == std::string::npos)
                return false;
            i = e;
            continue;
        }
        if (startsWithNoCase(f, i, "am/pm") || startsWithNoCase(f, i, "a/p") || startsWithNoCase(f, i, "ampm"))
            return true;
    }
    return false;
}

// Declared ahead because appendSpec() and formatInto() call each other.
void formatInto(std::string& out, const std::string& f, const Parts& p, int depth);

// Formats a composite specifier by running its full format over the same fields. The depth limit
// bounds the recursion; the built-in formats contain no composite specifiers, so they go down one
// level.
void appendSpec(std::string& out, const std::string& f, const Parts& p, int depth)
{
    if (depth < 3)
        formatInto(out, f, p, depth + 1);
}

// Appends to out while walking the format once. Each branch must move i forward before it
// continues, or the loop would not end.
void formatInto(std::string& out, const std::string& f, const Parts& p, int depth)
{
    // Decided separately for each format text, so a "t" inside a 24-hour format still shows its
    // own time on the 12-hour clock.
    const bool twelve = hasAmPm(f);
    bool lastWasHour = false;
    size_t i = 0;
    // Length of the run of one letter at i, in either case; c must be given in lower case.
    auto runOf = [&](char c) {
        size_t n = 0;
        while (i + n < f.size() && std::tolower(static_cast<unsigned char>(f[i + n])) == c)
            ++n;
        return n;
    };
    while (i < f.size()) {
        const char raw = f[i];
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(raw)));
        // Copies what stands between the quotes. Without a closing quote, everything to the end is
        // literal.
        if (raw == '"' || raw == '\'') {
            const size_t e = f.find(raw, i + 1);
            const size_t end = e == std::string::npos ? f.size() : e;
            out.append(f, i + 1, end - i - 1);
            i = end == f.size() ? end : end + 1;
            continue;
        }
        // The am/pm forms must be tried before the switch, which would copy the "a" and read the
        // "m" as a month. The case of the first letter decides the case of the result.
        if (startsWithNoCase(f, i, "am/pm")) {
            const bool upper = std::isupper(static_cast<unsigned char>(raw));
            out += p.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
            i += 5;
            continue;
        }
        if (startsWithNoCase(f, i, "a/p")) {
            const bool upper = std::isupper(static_cast<unsigned char>(raw));
            out += p.hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
            i += 3;
            continue;
        }
        // Unlike the two forms above, this one gives capitals however it is written.
        if (startsWithNoCase(f, i, "ampm")) {
            out += p.hour < 12 ? "AM" : "PM";
            i += 4;
            continue;
        }
        // On the 12-hour clock 0 and 12 both show as 12, and 13 shows as 1.
        const int hour = twelve ? (p.hour % 12 == 0 ? 12 : p.hour % 12) : p.hour;
        switch (c) {
        case 'd': {
            const size_t n = runOf('d');
            i += n;
            if (n == 1)
                out += std::to_string(p.day);
            else if (n == 2)
                out += fmt::format("{:02}", p.day);
            else if (n == 3)
                out += kShortDays[p.weekday];
            else if (n == 4)
                out += kLongDays[p.weekday];
            else if (n == 5)
                appendSpec(out, kShortDateFormat, p, depth);
            else
                appendSpec(out, kLongDateFormat, p, depth);
            lastWasHour = false;
            continue;
        }
        case 'm': {
            const size_t n = runOf('m');
            i += n;
            // Only "m" and "mm" can be minutes; "mmm" and longer are month names even after an
            // hour.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? std::to_string(p.minute) : fmt::format("{:02}", p.minute);
            } else if (n == 1) {
                out += std::to_string(p.month);
            } else if (n == 2) {
                out += fmt::format("{:02}", p.month);
            } else if (n == 3) {
                out += kShortMonths[p.month - 1];
            } else {
                out += kLongMonths[p.month - 1];
            }
            lastWasHour = false;
            continue;
        }
        case 'y': {
            const size_t n = runOf('y');
            i += n;
            // One or two letters give the year within the century (2005 gives "05"), three or more
            // give four digits.
            out += n <= 2 ? fmt::format("{:02}", p.year % 100) : fmt::format("{:04}", p.year);
            lastWasHour = false;
            continue;
        }
        case 'h': {
            const size_t n = runOf('h');
            i += n;
            out += n == 1 ? std::to_string(hour) : fmt::format("{:02}", hour);
            // Stays set across separators until a d, m, y, n or s specifier clears it, which is
            // what lets "h:mm" find its minutes.
            lastWasHour = true;
            continue;
        }
        case 'n': {
            const size_t n = runOf('n');
            i += n;
            out += n == 1 ? std::to_string(p.minute) : fmt::format("{:02}", p.minute);
            lastWasHour = false;
            continue;
        }
        case 's': {
            const size_t n = runOf('s');
            i += n;
            out += n == 1 ? std::to_string(p.second) : fmt::format("{:02}", p.second);
            lastWasHour = false;
            continue;
        }
        case 'z': {
            const size_t n = runOf('z');
            i += n;
            // Fewer than three letters give the number unpadded: 7 ms is "7" with "z" and "007"
            // with "zzz".
            out += n < 3 ? std::to_string(p.msec) : fmt::format("{:03}", p.msec);
            continue;
        }
        case 't': {
            const size_t n = runOf('t');
            i += n;
            appendSpec(out, n == 1 ? kShortTimeFormat : kLongTimeFormat, p, depth);
            continue;
        }
        case 'c': {
            ++i;
            appendSpec(out, kShortDateFormat, p, depth);
            // Exactly at midnight "c" shows the date alone.
            if (p.hour || p.minute || p.second || p.msec) {
                out += ' ';
                appendSpec(out, kLongTimeFormat, p, depth);
            }
            continue;
        }
        default:
            // Separators and other characters are copied; "h:mm" still reads mm as minutes.
            out += raw;
            ++i;
            continue;
        }
    }
}

// Never returns, so callers need no return after it. They pass the text as it was received, before
// trimming, so the message quotes exactly that.
[[noreturn]] void convertError(const char* what, const std::string& s)
{
    throw EConvertError(fmt::format("'{}' is not a valid {}", s, what));
}

// Reports failure by its result and leaves out untouched, so callers choose between raising and a
// default. The sign comes before the base prefix ("-$10" is -16), and anything after the digits,
// even a blank, is refused.
bool parseInt64(const std::string& s, std::int64_t& out)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix without digits, such as "-" or "$", is no number.
    if (i >= s.size())
        return false;
    unsigned long long v = 0;
    // The negative range reaches one further than the positive one.
    const unsigned long long limit = neg ? 9223372036854775808ull : 9223372036854775807ull;
    for (; i < s.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(s[i]);
        int digit;
        if (ch >= '0' && ch <= '9')
            digit = ch - '0';
        else if (base == 16 && std::isxdigit(ch))
            digit = std::tolower(ch) - 'a' + 10;
        else
            return false;
        // Tested before multiplying, so v cannot wrap. With v at 922337203685477580 and the
        // positive limit, a digit 7 still fits and an 8 does not.
        if (v > (limit - static_cast<unsigned>(digit)) / static_cast<unsigned>(base)) {
            // Hexadecimal may use the full 64 bits (as two's complement).
            if (base != 16 || v > (~0ull - static_cast<unsigned>(digit)) / 16)
                return false;
        }
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    // Negated while unsigned, since the magnitude of the lowest value has no positive signed
    // counterpart. Hexadecimal values with the top bit set turn negative here: "$FFFFFFFFFFFFFFFF"
    // gives -1.
    out = neg ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    return true;
}

// Leaves at least one digit, so a text of zeros gives "0" and not an empty mantissa.
std::string trimmedExponentMantissa(const std::string& digits)
{
    std::string m = digits;
    while (m.size() > 1 && m.back() == '0')
        m.pop_back();
    return m;
}

} // namespace

namespace {
// A local static is built on first use, so the clock can be replaced even while other static
// objects are being initialised. No lock guards it: set it before other threads call Now().
std::function<TDateTime()>& nowSource()
{
    static std::function<TDateTime()> source;
    return source;
}
} // namespace

void setNowSource(std::function<TDateTime()> source)
{
    nowSource() = std::move(source);
}

TDateTime Now()
{
    // An empty function tests false and falls through to the system clock.
    if (const auto& source = nowSource())
        return source();
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t tt = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&tt, &tm);
    // Taken from the same reading as the seconds, so the two cannot belong to different moments.
    const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
}

// Does not check its arguments; text from outside is checked in StrToDateTime() before it gets
// here.
TDateTime EncodeDate(int year, int month, int day)
{
    return static_cast<double>(daysFromCivil(year, month, day)) + kUnixEpochDays;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec)
{
    // The floating-point factors keep the sum out of int arithmetic. Noon is 43200000 / 86400000,
    // or 0.5.
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    return EncodeDate(year, month, day) + EncodeTime(hour, minute, second, msec);
}

// Uses the same split() as the formatting, so both round to the same millisecond.
void DecodeDateTime(TDateTime t, int& year, int& month, int& day, int& hour, int& minute, int& second, int& msec)
{
    const Parts p = split(t);
    year = p.year;
    month = p.month;
    day = p.day;
    hour = p.hour;
    minute = p.minute;
    second = p.second;
    msec = p.msec;
}

// An empty format means "c". The moment is split once, so all fields, nested formats included,
// come from the same rounding.
std::string FormatDateTime(const std::string& format, TDateTime t)
{
    std::string out;
    formatInto(out, format.empty() ? std::string("c") : format, split(t), 0);
    return out;
}

std::string TimeToStr(TDateTime t)
{
    return FormatDateTime(kLongTimeFormat, t);
}

std::string DateToStr(TDateTime t)
{
    return FormatDateTime(kShortDateFormat, t);
}

std::string DateTimeToStr(TDateTime t)
{
    return FormatDateTime("c", t);
}

TDateTime StrToDateTime(const std::string& text)
{
    const std::string s = Trim(text);
    int a = 0, b = 0, c = 0, h = 0, n = 0, sec = 0;
    int used = 0;
    TDateTime date = 0;
    size_t rest = 0;
    int year = 0, month = 0, day = 0;
    // A first number above 31 cannot be a day or month, so it is taken as the year. %n stores the
    // characters read and does not count in the result, hence the comparison with 3.
    if (std::sscanf(s.c_str(), "%d-%d-%d%n", &a, &b, &c, &used) == 3 && a > 31) {
        year = a;
        month = b;
        day = c;
    } else if (std::sscanf(s.c_str(), "%d/%d/%d%n", &a, &b, &c, &used) == 3 && a > 31) {
        // A year in front reads year, month, day ("2024/03/05").
        year = a;
        month = b;
        day = c;
    } else if (std::sscanf(s.c_str(), "%d/%d/%d%n", &a, &b, &c, &used) == 3) {
        // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950.
        if (c >= 0 && c < 100)
            c += c < 50 ? 2000 : 1900;
        year = c;
        month = a;
        day = b;
    } else {
        convertError("date and time", text);
    }
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is checked before it indexes kDays; the order of these conditions matters.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > kDays[month - 1] + (month == 2 && leap ? 1 : 0))
        convertError("date and time", text);
    date = EncodeDate(year, month, day);
    // Kept apart because used is written again below, then as a position within tail.
    rest = static_cast<size_t>(used);
    std::string tail = Trim(s.substr(rest));
    // Accepts the ISO form "2024-03-05T10:20:30".
    if (!tail.empty() && tail[0] == 'T')
        tail = tail.substr(1);
    if (tail.empty())
        return date;
    int fields = std::sscanf(tail.c_str(), "%d:%d:%d%n", &h, &n, &sec, &used);
    // "14:07" matches only two fields and never reaches %n, so it is read again with a pattern
    // that sets used for the shorter form.
    if (fields < 3) {
        sec = 0;
        fields = std::sscanf(tail.c_str(), "%d:%d%n", &h, &n, &used);
        if (fields < 2)
            convertError("date and time", text);
    }
    std::string suffix = Trim(tail.substr(static_cast<size_t>(used)));
    if (!suffix.empty()) {
        const std::string u = UpperCase(suffix);
        // 12 AM is hour 0, 12 PM stays 12 and 1 PM becomes 13. The designator may follow the time
        // without a blank.
        if (u == "AM" || u == "A") {
            if (h == 12)
                h = 0;
        } else if (u == "PM" || u == "P") {
            if (h < 12)
                h += 12;
        } else {
            convertError("date and time", text);
        }
    }
    // Checked after the am/pm step, so the limits apply to the 24-hour value.
    if (h > 23 || n > 59 || sec > 59 || h < 0 || n < 0 || sec < 0)
        convertError("date and time", text);
    return date + EncodeTime(h, n, sec, 0);
}

std::string FloatToStr(double v)
{
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    // Also catches negative zero, which would otherwise show a minus sign.
    if (v == 0)
        return "0";
    // 15 significant digits, as "d.dddddddddddddde+XX".
    std::string e = fmt::format("{:.14e}", v);
    const bool neg = e[0] == '-';
    if (neg)
        e.erase(0, 1);
    const size_t epos = e.find('e');
    const int exponent = std::atoi(e.c_str() + epos + 1);
    // Digits and exponent are now separate: 255 gives "255" and 2, 0.0015 gives "15" and -3.
    std::string digits = e.substr(0, 1) + e.substr(2, epos - 2); // 15 digits without the point
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = neg ? "-" : "";
    // Fixed notation while the integer part fits the precision and the value is at least 1E-4.
    if (exponent < 15 && exponent >= -4) {
        if (exponent >= 0) {
            // Trimming may have left fewer digits than the integer part needs: 1200 has digits
            // "12" and exponent 3, and the loop pads it back to "1200".
            std::string intPart = digits.substr(0, std::min<size_t>(digits.size(), static_cast<size_t>(exponent) + 1));
            while (intPart.size() < static_cast<size_t>(exponent) + 1)
                intPart += '0';
            out += intPart;
            if (digits.size() > static_cast<size_t>(exponent) + 1)
                out.append(1, '.').append(digits, static_cast<size_t>(exponent) + 1);
        } else {
            // For 0.0015 the exponent -3 puts two zeros between the point and the digits.
            out.append("0.").append(static_cast<size_t>(-exponent - 1), '0').append(digits);
        }
        return out;
    }
    const std::string m = trimmedExponentMantissa(digits);
    out += m.substr(0, 1);
    if (m.size() > 1)
        out.append(1, '.').append(m, 1);
    out += 'E';
    // Neither a plus sign nor padding is added to the exponent: "1E20".
    out += std::to_string(exponent);
    return out;
}

// Works in passes: split the format into sections, count the placeholders of the chosen one, build
// the number from the magnitude, then copy the section's literals around it.
std::string FormatFloat(const std::string& format, double v)
{
    // Pick the section: positive;negative;zero.
    std::vector<std::string> sections(1);
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '"' || c == '\'') {
            const size_t e = format.find(c, i + 1);
            const size_t end = e == std::string::npos ? format.size() - 1 : e;
            // Quotes stay in the section, so a ";" between them does not split it and the later
            // passes still know the text as literal.
            sections.back().append(format, i, end - i + 1);
            i = end;
        } else if (c == ';') {
            sections.emplace_back();
        } else {
            sections.back() += c;
        }
    }
    std::string f = sections[0];
    bool useSign = true;
    if (v < 0 && sections.size() > 1 && !sections[1].empty()) {
        f = sections[1];
        // A negative section brings its own sign: -5 with "0;(0)" gives "(5)".
        useSign = false;
    }
    if (f.empty() && sections[0].empty())
        return FloatToStr(v);
    // Examine the placeholders.
    int intZeros = 0, fracZeros = 0, fracHashes = 0;
    bool point = false, thousands = false, scientific = false;
    int expDigits = 0;
    bool expPlus = false;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"' || c == '\'') {
            const size_t e = f.find(c, i + 1);
            i = e == std::string::npos ? f.size() : e;
        } else if (c == '0') {
            (point ? fracZeros : intZeros)++;
        } else if (c == '#') {
            // "#" before the point needs no count, since only "0" forces digits to appear there.
            if (point)
                ++fracHashes;
        } else if (c == '.') {
            point = true;
        } else if (c == ',') {
            // A comma anywhere in the section turns on grouping by thousands; its position does
            // not matter.
            thousands = true;
        } else if ((c == 'E' || c == 'e') && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
            // An "E" counts as an exponent only with a sign right after it; otherwise it is a
            // literal. The zeros that follow set the minimum number of exponent digits.
            scientific = true;
            expPlus = f[i + 1] == '+';
            size_t j = i + 2;
            while (j < f.size() && f[j] == '0') {
                ++expDigits;
                ++j;
            }
            i = j - 1;
        }
    }
    // All fraction places are computed, then trailing zeros are dropped down to fracZeros: "0.0##"
    // shows 2.5 as "2.5" and 2 as "2.0".
    const int fracDigits = fracZeros + fracHashes;
    double a = std::fabs(v);
    std::string number;
    if (scientific) {
        // One digit stands before the point, so "0.00E+00" takes three significant digits and
        // 1234.5 becomes "1.23E+03".
        const int sig = std::max(1, intZeros) + fracDigits;
        std::string e = fmt::format("{:.{}e}", a, sig - 1);
        const size_t epos = e.find('e');
        int exponent = std::atoi(e.c_str() + epos + 1);
        std::string mant = e.substr(0, epos);
        if (fracZeros < fracDigits && mant.find('.') != std::string::npos) {
            while (mant.back() == '0' && static_cast<int>(mant.size() - mant.find('.') - 1) > fracZeros)
                mant.pop_back();
            if (mant.back() == '.')
                mant.pop_back();
        }
        std::string expText = std::to_string(std::abs(exponent));
        while (static_cast<int>(expText.size()) < expDigits)
            expText = "0" + expText;
        number = mant + "E" + (exponent < 0 ? "-" : (expPlus ? "+" : "")) + expText;
    } else {
        number = fmt::format("{:.{}f}", a, fracDigits);
        std::string intPart = number.substr(0, number.find('.'));
        std::string frac = number.find('.') == std::string::npos ? "" : number.substr(number.find('.') + 1);
        while (static_cast<int>(frac.size()) > fracZeros && !frac.empty() && frac.back() == '0')
            frac.pop_back();
        // Without a "0" before the point, "#.00" shows 0.5 as ".50".
        if (intPart == "0" && intZeros == 0)
            intPart.clear();
        while (static_cast<int>(intPart.size()) < intZeros)
            intPart = "0" + intPart;
        if (thousands && intPart.size() > 3) {
            std::string grouped;
            const int n = static_cast<int>(intPart.size());
            for (int k = 0; k < n; ++k) {
                // A comma goes wherever a multiple of three digits remains: with seven digits,
                // before k = 1 and k = 4, as in 1,234,567.
                if (k > 0 && (n - k) % 3 == 0)
                    grouped += ',';
                grouped += intPart[static_cast<size_t>(k)];
            }
            intPart = grouped;
        }
        number = intPart + (frac.empty() ? "" : "." + frac);
        // "#" with zero leaves no digits at all, so a single "0" stands in.
        if (number.empty())
            number = "0";
    }
    // Is the shown number zero? Then no minus sign.
    bool allZero = true;
    // Judged by the rounded digits and not by v, so -0.004 with "0.00" shows as "0.00". The
    // exponent's digits are left out.
    for (char c : number.substr(0, number.find('E')))
        if (c >= '1' && c <= '9')
            allZero = false;
    // Also taken by values that merely round to zero. The zero section holds no further unquoted
    // ";", so the inner call sees a single section and does not recurse again.
    if (allZero && sections.size() > 2 && !sections[2].empty() && !scientific)
        return FormatFloat(sections[2], 0.0);
    // Put the number in place of the first run of placeholders; copy literals around it.
    std::string out;
    bool placed = false;
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '"' || c == '\'') {
            const size_t e = f.find(c, i + 1);
            const size_t end = e == std::string::npos ? f.size() : e;
            out.append(f, i + 1, end - i - 1);
            i = end;
        } else if (c == '0' || c == '#' || c == '.' || c == ',') {
            // The whole number goes in at the first placeholder and later ones are swallowed, so
            // literals between placeholders end up after it: 12 with "0-0" gives "12-".
            if (!placed) {
                // The sign stands next to the number, after any leading literal: -5 with "$0"
                // gives "$-5".
                if (v < 0 && useSign && !allZero)
                    out += '-';
                out += number;
                placed = true;
            }
        } else if ((c == 'E' || c == 'e') && scientific && i + 1 < f.size() && (f[i + 1] == '+' || f[i + 1] == '-')) {
            // The exponent is already part of number, so its placeholder is skipped.
            size_t j = i + 2;
            while (j < f.size() && f[j] == '0')
                ++j;
            i = j - 1;
        } else {
            out += c;
        }
    }
    // A section without placeholders is literal text only.
    return out;
}

double StrToFloat(const std::string& s)
{
    const std::string t = Trim(s);
    if (t.empty())
        convertError("floating point value", s);
    char* end = nullptr;
    // strtod() does not clear errno on success, so an old ERANGE would otherwise refuse a good
    // number.
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    // The whole trimmed text must have been read, so "1.5x" is refused.
    if (end != t.c_str() + t.size() || errno == ERANGE)
        convertError("floating point value", s);
    return v;
}

std::string IntToStr(std::int64_t v)
{
    return std::to_string(v);
}

std::string IntToHex(std::uint64_t v, int digits)
{
    // digits is a minimum width and cuts nothing off: 255 with 4 gives "00FF", 0x1234 with 2 gives
    // "1234". A negative width is raised to 0 because fmt rejects it.
    return fmt::format("{:0{}X}", v, std::max(0, digits));
}

int StrToInt(const std::string& s)
{
    std::int64_t v = 0;
    if (!parseInt64(s, v) || v < INT_MIN || v > INT_MAX) {
        // Hexadecimal texts of 32 bits wrap to negative numbers, as in the class library.
        if (parseInt64(s, v) && v > INT_MAX && v <= 0xFFFFFFFFll && s.find_first_of("$xX") != std::string::npos)
            return static_cast<int>(static_cast<std::uint32_t>(v));
        convertError("integer value", s);
    }
    return static_cast<int>(v);
}

int StrToIntDef(const std::string& s, int def)
{
    try {
        return StrToInt(s);
    } catch (const EConvertError&) {
        // Only a refused text gives the default; any other exception passes through.
        return def;
    }
}

std::int64_t StrToInt64(const std::string& s)
{
    std::int64_t v = 0;
    if (!parseInt64(s, v))
        convertError("integer value", s);
    return v;
}

std::int64_t StrToInt64Def(const std::string& s, std::int64_t def)
{
    std::int64_t v = 0;
    return parseInt64(s, v) ? v : def;
}

std::string TrimLeft(const std::string& s)
{
    size_t i = 0;
    // Compared as unsigned, or bytes from 0x80 up, as in UTF-8 text, would count as negative where
    // char is signed and be trimmed away.
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ')
        ++i;
    return s.substr(i);
}

std::string TrimRight(const std::string& s)
{
    size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ')
        --n;
    return s.substr(0, n);
}

std::string Trim(const std::string& s)
{
    return TrimRight(TrimLeft(s));
}

// Leaves bytes outside a to z alone, so multi-byte UTF-8 characters stay intact and the C locale
// has no influence.
std::string UpperCase(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string LowerCase(const std::string& s)
{
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

} // namespace plat
