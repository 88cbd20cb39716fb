/*
 * Pins down the exact text and values that the date, number and trimming functions give, mostly by
 * walking tables of input and expected result. The loops over format and value tables stream the
 * failing row's input, because one EXPECT line serves the whole table. Rejected input is checked
 * by catching EConvertError and comparing its full message, so a change of wording fails here too.
 */
#include <plat/Rtl.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

using namespace plat;

TEST(Rtl, FormatDateTimeSpecifiers)
{
    // Month, minute and hour differ (3, 7, 14), so a mixed-up specifier shows. The small values
    // expose missing padding: 45 ms must print as 045.
    const TDateTime t = EncodeDateTime(2026, 3, 5, 14, 7, 9, 45);
    struct Case {
        const char* format;
        TDateTime when;
        const char* expected;
    };
    // An am/pm marker switches hh to the 12-hour clock even though it comes later in the format:
    // 14 prints as 02, and hours 0 and 12 both as 12. Format "c" leaves out the time when it is
    // midnight.
    const Case cases[] = {
        {"hh:nn:ss ampm", t, "02:07:09 PM"},
        {"hh:nn:ss ampm", EncodeDateTime(2026, 3, 5, 10, 15, 30), "10:15:30 AM"},
        {"hh:nn:ss ampm", EncodeDateTime(2026, 3, 5, 0, 5, 0), "12:05:00 AM"},
        {"hh:nn:ss ampm", EncodeDateTime(2026, 3, 5, 12, 0, 0), "12:00:00 PM"},
        {"h:nn am/pm", t, "2:07 pm"},
        {"yyyy-mm-dd hh:nn:ss", t, "2026-03-05 14:07:09"},
        {"d/m/yy", t, "5/3/26"},
        {"dddd, mmmm d", t, "Thursday, March 5"},
        {"ddd mmm", t, "Thu Mar"},
        {"h:mm", t, "14:07"}, // mm right after h is minutes
        {"hh:nn:ss.zzz", t, "14:07:09.045"},
        {"'at' hh \"o'clock\"", t, "at 14 o'clock"},
        {"c", t, "3/5/2026 2:07:09 PM"},
        {"c", EncodeDate(1999, 12, 31), "12/31/1999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, c.when), c.expected) << c.format;
}

TEST(Rtl, DateTimeRoundTripAndParse)
{
    int y, m, d, h, n, s, ms;
    DecodeDateTime(EncodeDateTime(1899, 12, 30, 0, 0, 0), y, m, d, h, n, s, ms);
    // Packs the date into one number to compare: 1899 * 10000 + 12 * 100 + 30 = 18991230, which is
    // day 0.
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991230);
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(1900, 1, 1), 2.0);
    // The last millisecond of a leap day: rounding up while decoding would carry into 1 March.
    DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999), y, m, d, h, n, s, ms);
    EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, ms}), std::vector<int>({2024, 2, 29, 23, 59, 59, 999}));

    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", StrToDateTime("3/5/2026 2:07:09 PM")), "2026-03-05 14:07:09");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", StrToDateTime("2026-03-05 14:07:09")), "2026-03-05 14:07:09");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", StrToDateTime("12/31/1999")), "1999-12-31 00:00:00");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", StrToDateTime("2026/03/05 02:07:09 pm")), "2026-03-05 14:07:09");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", StrToDateTime("2/29/2000")), "2000-02-29");
    // 2100 is divisible by 100 but not by 400, so it has no 29 February, unlike 2000 above.
    for (const char* bad :
         {"", "yesterday", "13/1/2000", "2/30/2026", "2/29/2100", "1/1/-5", "1/1/2000 25:00", "1/1/2000 10:00 XM"}) {
        try {
            StrToDateTime(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid date and time");
        }
    }
}

TEST(Rtl, FloatToStrGeneralFormat)
{
    struct Case {
        double v;
        const char* expected;
    };
    // At most 15 significant digits are kept: 123456789012345 stays plain, while 1e15 needs 16 and
    // turns to exponent form. Small values switch between 0.0001 and 0.00001.
    const Case cases[] = {
        {0, "0"},
        {255, "255"},
        {4294967295.0, "4294967295"},
        {-40, "-40"},
        {3.5, "3.5"},
        {-0.25, "-0.25"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {18446744073709551616.0, "1.84467440737096E19"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStr(c.v), c.expected) << c.v;
}

TEST(Rtl, FormatFloatPlaceholders)
{
    struct Case {
        const char* format;
        double v;
        const char* expected;
    };
    // With one section a negative value keeps its minus sign; a second section replaces it, so -5
    // gives (5). A third section takes zero.
    const Case cases[] = {
        {"0", 199.6, "200"},
        {"0", 0, "0"},
        {"0.00", 3.14159, "3.14"},
        {"0.00", -2, "-2.00"},
        {"#,##0.0", 1234567.89, "1,234,567.9"},
        {"0.##", 2.5, "2.5"},
        {"0.##", 2, "2"},
        {"#.##", 0.5, ".5"},
        {"000", 7, "007"},
        {"0 'kbit/s'", 12.4, "12 kbit/s"},
        {"0;(0)", -5, "(5)"},
        {"0;(0);zero", 0, "zero"},
        {"0.00E+00", 12345, "1.23E+04"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.v), c.expected) << c.format << " " << c.v;
}

TEST(Rtl, StrToIntAcceptsDecimalAndHexAndRejectsTheRest)
{
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt("  -7"), -7);
    EXPECT_EQ(StrToInt("+9"), 9);
    EXPECT_EQ(StrToInt("$FF"), 255);
    EXPECT_EQ(StrToInt("0x10"), 16);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToIntDef("x", -1), -1);
    // One above INT64_MAX, so overflow yields the default just as unreadable text does.
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);

    // Leading blanks pass, but a trailing one is refused. The 20-digit value exceeds 64 bits as
    // well, so a wider intermediate must not wrap into range.
    for (const char* bad :
         {"", "abc", "42 ", "4 2", "2147483648", "-2147483649", "-", "$", "0x", "1.5", "99999999999999999999"}) {
        try {
            StrToInt(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

TEST(Rtl, TrimRemovesBlanksAndControlCharacters)
{
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    // The explicit length is needed because the text starts with a NUL, where a plain literal
    // would end.
    EXPECT_EQ(Trim(std::string("\0x\x01", 3)), "x");
    EXPECT_EQ(Trim("   "), "");
    // These bytes are negative where char is signed, so a signed comparison with the blank would
    // strip them.
    EXPECT_EQ(Trim("\xe9t\xe9"), "\xe9t\xe9"); // 8-bit letters stay
    EXPECT_EQ(TrimLeft("  x  "), "x  ");
    EXPECT_EQ(TrimRight("  x  "), "  x");
}
