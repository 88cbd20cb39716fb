// Number lists, option lists, binary strings, text conversions, status texts and expressions.
#include <devlib/core/CvConvert.h>
#include <devlib/core/CvExpression.h>
#include <devlib/core/CvStatus.h>
#include <devlib/core/OidDescriptor.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace devlib;

// Exercises the library's number, option, hex, address, time, status and expression helpers by
// comparing their results with exact expected values. The tests share no fixture, so they can run
// in any order. Inside a test, though, objects and output variables are reused, and some checks
// rely on what an earlier call left behind. Many cases pin down what happens to odd input: whether
// it is refused, wrapped or read in part.
TEST(NumList, ParsesSeparatedNumbers)
{
    CvNumList<uint32_t> dots;
    ASSERT_TRUE(dots.Parse("1.3.6"));
    EXPECT_EQ((std::vector<uint32_t>{1, 3, 6}), dots.Items());
    // A separator with nothing after it still opens an item, which reads as 0, while an empty text
    // gives no items at all.
    ASSERT_TRUE(dots.Parse("5."));
    EXPECT_EQ((std::vector<uint32_t>{5, 0}), dots.Items());
    ASSERT_TRUE(dots.Parse("1..2"));
    EXPECT_EQ((std::vector<uint32_t>{1, 0, 2}), dots.Items());
    ASSERT_TRUE(dots.Parse(""));
    EXPECT_EQ(0, dots.Count());

    CvNumList<int32_t> commas(',');
    ASSERT_TRUE(commas.Parse("1,2,,4"));
    EXPECT_EQ((std::vector<int32_t>{1, 2, 0, 4}), commas.Items());

    // Characters other than digits and the separator refuse the text.
    EXPECT_FALSE(dots.Parse("1,2,,4"));
    // The 1 read before the first comma is not kept: a refused text leaves the list empty.
    EXPECT_EQ(0, dots.Count());
    EXPECT_FALSE(dots.Parse("1.x.3"));
    EXPECT_FALSE(commas.Parse("alloid"));

    CvNumList<uint16_t> shorts;
    // Range is not checked: 65537 is 65536 + 1, so 16 bits keep 1 and Parse still succeeds.
    ASSERT_TRUE(shorts.Parse("65537"));
    EXPECT_EQ(1, shorts.Get(0));

    ASSERT_TRUE(dots.Parse("1.3.6.1.2"));
    // The arguments are the first item and the number of items. A count of 0 means up to the end,
    // and a start past the end gives an empty text.
    EXPECT_EQ("3.6", dots.ToText(1, 2));
    EXPECT_EQ("1.3.6.1.2", dots.ToText(0, 0));
    EXPECT_EQ("", dots.ToText(7, 0));
}

TEST(OptionList, IsALabelTable)
{
    CvOptionList list;
    // An empty list hands out a null pointer, not a table holding just an end row, so the lookup
    // functions must accept null too.
    EXPECT_EQ(nullptr, list.Entries());
    list.Add(1, "All Port");
    list.Add(2, "Port 1");
    EXPECT_EQ(2, CountOptions(list.Entries()));
    // The row after the last entry has a null label, which marks the end for functions that get
    // only the pointer.
    EXPECT_EQ(nullptr, list.Entries()[2].label);
    EXPECT_EQ("Port 1", LabelOfValue(list.Entries(), 2));
    EXPECT_EQ("7", LabelOfValue(list.Entries(), 7));
    EXPECT_EQ(1, ValueOfLabel(list.Entries(), "all port"));
    // A label that isn't in the table is read as a leading number, so "12abc" gives 12. With no
    // digits the result is 0, which looks the same as an entry whose value is 0.
    EXPECT_EQ(12, ValueOfLabel(list.Entries(), "12abc"));
    EXPECT_EQ(0, ValueOfLabel(list.Entries(), "abc"));
    EXPECT_EQ(1, IndexOfLabel(list.Entries(), "PORT 1"));
    EXPECT_EQ(-1, IndexOfLabel(nullptr, "x"));
    EXPECT_EQ("-1", LabelOfValue(nullptr, -1));
    list.Clear();
    EXPECT_EQ(0, CountOptions(list.Entries()));
}

TEST(BinaryString, HexTexts)
{
    const uint8_t bytes[] = {0x00, 0xAB, 0x0F};
    EXPECT_EQ("00AB0F", BinaryToHexText(CvBinaryString(bytes, 3)));
    // Seven digits make three bytes; the last digit has no partner and is dropped.
    CvBinaryString odd("00ab0f1");
    EXPECT_EQ((std::vector<uint8_t>{0x00, 0xAB, 0x0F}), odd.Bytes());
    CvBinaryString out;
    EXPECT_FALSE(CvBinaryString::FromHexText("00zz", out));
    // The constructor has no return value to report a bad digit with, so it leaves the string
    // empty.
    EXPECT_EQ(0u, CvBinaryString("0g").Length());
    EXPECT_EQ("", BinaryToHexText(CvBinaryString()));
}

TEST(Conversions, MacAddresses)
{
    uint8_t mac[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ("010203040506", MacToText(mac));
    EXPECT_FALSE(MacFromText("0011223344A", mac));
    EXPECT_FALSE(MacFromText("00112233445G", mac));
    // The refused text starts with 00, so a first byte still at 1 shows that nothing was written
    // before the bad last digit was found.
    EXPECT_EQ(1, mac[0]);
    ASSERT_TRUE(MacFromText("00a0C9ffEE01", mac));
    EXPECT_EQ("00A0C9FFEE01", MacToText(mac));
    // Each byte becomes a decimal number, as in an OID index: A0 is 160, C9 is 201. A text that
    // isn't a whole address gives an empty index.
    EXPECT_EQ("0.160.201.255.238.1", MacToIndexText("00A0C9FFEE01"));
    EXPECT_EQ("", MacToIndexText("00A0C9"));
}

TEST(Conversions, IpAddresses)
{
    const uint8_t ip[4] = {192, 168, 0, 1};
    EXPECT_EQ("192.168.0.1", IpBytesToText(ip));
    uint8_t out[4] = {9, 9, 9, 9};
    ASSERT_TRUE(IpTextToBytes("10.1.2.3", out));
    EXPECT_EQ("10.1.2.3", IpBytesToText(out));
    // A text that isn't an address leaves the bytes as they were (never 255.255.255.255).
    EXPECT_FALSE(IpTextToBytes("10.1.2.x", out));
    EXPECT_FALSE(IpTextToBytes("", out));
    EXPECT_EQ("10.1.2.3", IpBytesToText(out));
    // This is a valid address, so its bytes can't double as a failure mark; callers have to look
    // at the return value.
    ASSERT_TRUE(IpTextToBytes("255.255.255.255", out));
    EXPECT_EQ("255.255.255.255", IpBytesToText(out));

    EXPECT_TRUE(IsDottedQuad("0.0.0.0"));
    // In turn: a part above 255, too few parts, too many, an empty part, letters, a trailing
    // space, and a part of four digits even though its value is 1.
    for (const char* bad : {"192.168.0.300", "10.1.2", "1.2.3.4.5", "1..2.3", "a.b.c.d", "1.2.3.4 ", "0001.2.3.4"})
        EXPECT_FALSE(IsDottedQuad(bad)) << bad;
}

TEST(Conversions, TimeTicks)
{
    // Ticks are hundredths of a second: 24 * 60 * 60 * 100 = 8640000 for one day.
    EXPECT_EQ(8640000u, TimeTicksFromParts(1, 0, 0, 0));
    uint32_t d, h, m, s;
    // One tick short of a day: the remaining 99 hundredths are dropped, not rounded up.
    TimeTicksToParts(8639999, d, h, m, s);
    EXPECT_EQ((std::vector<uint32_t>{0, 23, 59, 59}), (std::vector<uint32_t>{d, h, m, s}));
    EXPECT_EQ("1days, 02:03:04", TimeTicksToText(1, 2, 3, 4));
    // 123456 ticks are 1234.56 seconds, that is 20 minutes and 34 seconds with the fraction cut
    // off.
    EXPECT_EQ("0days, 00:20:34", TimeTicksToText(123456));

    int32_t pd = -1, ph = -1, pm = -1, ps = -1;
    ASSERT_TRUE(TextToTimeTicksParts("3days, 04:05:06", pd, ph, pm, ps));
    EXPECT_EQ((std::vector<int32_t>{3, 4, 5, 6}), (std::vector<int32_t>{pd, ph, pm, ps}));
    ASSERT_TRUE(TextToTimeTicksParts("0days, 00:00:00", pd, ph, pm, ps));
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0}), (std::vector<int32_t>{pd, ph, pm, ps}));
    pd = ph = pm = ps = 9;
    EXPECT_FALSE(TextToTimeTicksParts("12:00:00", pd, ph, pm, ps));
    EXPECT_EQ(9, pd);
    // Beyond 2^32 hundredths the count wraps.
    EXPECT_EQ(uint32_t((uint64_t(500) * 8640000) & 0xFFFFFFFF), TimeTicksFromParts(500, 0, 0, 0));
}

TEST(Conversions, StrictDecimalNumbers)
{
    uint32_t v = 0;
    EXPECT_TRUE(ParseDecimal32(" 42 ", v));
    EXPECT_EQ(42u, v);
    // A minus sign is accepted and wraps, so -1 becomes the largest 32-bit value. Likewise 2^32
    // below becomes 0 and still counts as success.
    EXPECT_TRUE(ParseDecimal32("-1", v));
    EXPECT_EQ(0xFFFFFFFFu, v);
    EXPECT_TRUE(ParseDecimal32("4294967296", v));
    EXPECT_EQ(0u, v);
    EXPECT_FALSE(ParseDecimal32("12abc", v));
    EXPECT_FALSE(ParseDecimal32("-", v));
    // Unlike ParseDecimal32, AtolText stops at the first character that isn't a digit and keeps
    // what it has read.
    EXPECT_EQ(12, AtolText("  12abc"));
}

TEST(StatusTexts, LibraryTable)
{
    // The rows cover each kind of label: a name, an empty one, a null one and the end row. Without
    // a usable name, the message shows the row number instead.
    OidDescriptor table[] = {
        {"1.3.6.1.2.1.2.2.1.8", "Link Status", CV_TYPE_INTEGER, 1},
        {"1.3.6.1.2.1.2.2.1.1", "", CV_TYPE_INTEGER, 1},
        {"1.3.6.1.2.1.2.2.1.2", "Port Leds", CV_TYPE_BINARY, 1},
        {"1.3.6.1.2.1.2.2.1.3", nullptr, CV_TYPE_INTEGER, 1},
        {},
    };
    // The row is an index into the table above and matters only for texts that name a field. Texts
    // are compared character for character, spelling included, so a change of wording in the
    // library table must be made here as well.
    struct Case {
        int32_t status;
        int32_t row;
        std::string text;
    } cases[] = {
        {0, 0, "Ok!"},
        {16, 0, "Wrong community string!"},
        {5, 2, "General error!"},
        {10, 0, "Wrong value in filed(Link Status)!"},
        {2, 3, "No such OID in field(3)!"},
        {18, 1, "Inconsistent oid in filed(1)!"},
        {2, 4, "No such OID in field(4)!"},   // the end row
        {2, 99, "No such OID in field(99)!"}, // past the end: never read
        {6002, 2, "Bad value type in field(Port Leds)!"},
        {6, 2, "Can't access object in filed(Port Leds)!"},
        {6003, 0, "Timeout!"},
        {6005, 0, "SNMP Parse error!"},
        {19, 0, "Unexcept SNMP Error!"},
        {6009, 0, "No new row in the answer: the walk ends here!"},
        {6010, 0, "No row is selected: nothing was written!"},
        {6011, 0, "The row's index is empty or incomplete: nothing was written!"},
        {6012, 0, "The last read failed: nothing was written until a read succeeds!"},
        {6013, 0, "No value was read whole or entered: nothing was written!"},
        {6014, 0, "Not written, no value was read whole or entered!"},
        {6015, 0, "An entry is empty or out of its range: nothing was written!"},
        {6016, 0, "Unexcept SNMP Error!"},
        {100, 0, "Unexcept SNMP Error!"},
        {-5, 0, "Unexcept SNMP Error!"},
        {-3, 0, "Socket Error!\r\nPlease check if the network is ready and then restart the program."},
        {-4, 0, "Too many items!"},
    };
    // The status printed on failure doesn't always single out a case: 2 occurs three times, with
    // different rows.
    for (const Case& c : cases)
        EXPECT_EQ(c.text, FormatStatusText(kLibraryStatusTexts, c.status, c.row, table)) << c.status;
}

TEST(StatusTexts, AnOtherEntryTakesEveryUnlistedCode)
{
    OidDescriptor table[] = {{"1.3.6.1.2.1.4.20.1.1", "IP Address", CV_TYPE_IPADDRESS, 3}, {}};
    // An entry flagged true ends in an open bracket, and the formatter adds the field name and the
    // closing part. The catch-all stands before code 2, yet 2 still finds its own text, so the
    // position of the catch-all doesn't matter. The null text ends the table; code 0 can't, since
    // "Fine" uses it.
    const StatusTextEntry texts[] = {
        {0, "Fine", false}, {CV_STATUS_OTHER, "Other", false}, {2, "Missing(", true}, {0, nullptr, false}};
    EXPECT_EQ("Fine", FormatStatusText(texts, 0, 0, table));
    EXPECT_EQ("Missing(IP Address)!", FormatStatusText(texts, 2, 0, table));
    EXPECT_EQ("Other", FormatStatusText(texts, 19, 0, table));
    EXPECT_EQ("Other", FormatStatusText(texts, 6007, 0, table));
}

TEST(StatusTexts, ManagerTable)
{
    OidDescriptor table[] = {{"1.3.6.1.2.1.4.20.1.1", "IP Address", CV_TYPE_IPADDRESS, 3}, {}};
    // Codes 16 and 10 have their own texts in the library table but fall to the general one here.
    EXPECT_EQ("Unexcept SNMP Error!", FormatStatusText(kManagerStatusTexts, 16, 0, table));
    EXPECT_EQ("Gen error!", FormatStatusText(kManagerStatusTexts, 5, 0, table));
    EXPECT_EQ("Unexcept SNMP Error!", FormatStatusText(kManagerStatusTexts, 10, 0, table));
    EXPECT_EQ("No such OID in field(IP Address)!", FormatStatusText(kManagerStatusTexts, 2, 0, table));
    EXPECT_EQ("Timeout!", FormatStatusText(kManagerStatusTexts, 6003, 0, table));
    EXPECT_EQ("Waiting SNMP response!", FormatStatusText(kManagerStatusTexts, 6008, 0, table));
}

TEST(Expression, OrdinaryArithmetic)
{
    // Equal operators group from the left, so 10-4-3 is 3. The % operator cuts its operands to
    // whole numbers (7.9%3 is 1) and keeps the sign of the left one. A % with no number after it
    // is a unit, as in "(12 %)+1". Likewise the slash in "5 km/h" belongs to the unit, but the one
    // in "5 sec/0" divides and fails.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"2*(3+4)", 14},
        {"(1+2)*(3+4)", 21},
        {"((2))", 2},
        {"1+2*3", 7},
        {"2*3+1", 7},
        {"10-4-3", 3},
        {"12/3/2", 2},
        {"8/2*3", 12},
        {"7%3", 1},
        {"-7%3", -1},
        {"7.9%3", 1},
        {"2*-3", -6},
        {"1e-5", 1e-5},
        {"-5", -5},
        {" 1 + 2 ", 3},
        {"2.5e2", 250},
        {"(1", 0},
        {"abc", 0},
        {"", 0},
        {"1+", 0},
        {"5/0", 0},
        {"5%0", 0},
        {"inf", 0},
        {"0x10", 0},
        // Row texts with a unit count as their leading number.
        {"5 sec", 5},
        {"sec", 0},
        {"12 %", 12},
        {"12%", 12},
        {"5 sec*2", 10},
        {"(12 %)+1", 13},
        {"2.5e2 ms", 250},
        {"-3 dB", -3},
        {"5 km/h", 5},
        {"sec 5", 0},
        {"5 sec/0", 0},
        {"7 % 3", 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.value, EvaluateExpression(c.text)) << c.text;
    double v = 99;
    // EvaluateExpression gives 0 both for a failure and for a true zero; only the return value
    // here tells them apart.
    EXPECT_FALSE(TryEvaluateExpression("4/(2-2)", v));
    EXPECT_TRUE(TryEvaluateExpression("4/(3-2)", v));
    EXPECT_DOUBLE_EQ(4, v);
    // The brackets balance and the value would be 1, so the 0 shows that nesting this deep is
    // refused.
    EXPECT_EQ(0, EvaluateExpression(std::string(5000, '(') + "1" + std::string(5000, ')')));
}

TEST(MessageTable, LookUpById)
{
    const MessageEntry table[] = {
        {1, "Please enter at most [MAXLEN] characters."},
        {3, "Please enter a number between [MIN] and [MAX]."},
        {CV_MESSAGE_DEFAULT, "Unexcept constraint error!"},
        {0, ""},
    };
    EXPECT_STREQ("Please enter a number between [MIN] and [MAX].", MessageText(table, 3));
    // An unknown id gives an empty text, not the default message; the default has to be asked for
    // by its own id.
    EXPECT_STREQ("", MessageText(table, 9));
    EXPECT_STREQ("Unexcept constraint error!", MessageText(table, CV_MESSAGE_DEFAULT));
    const MessageEntry noDefault[] = {{1, "one"}, {2, "two"}, {0, ""}};
    // When the table has no default entry, the one just before the end row is used.
    EXPECT_STREQ("two", MessageText(noDefault, CV_MESSAGE_DEFAULT));
}

TEST(OptionList, RemoveAndAssign)
{
    CvOptionList ports;
    ports.Add(0, "All Port");
    ports.Add(1, "Port 1");
    ports.Add(2, "PORT 3");
    ports.Add(3, "S1P1");
    // Taken before the removal, so that the old table can be read through it afterwards.
    const OidLabel* shown = ports.Entries();

    ports.Remove("Port 3"); // letter case ignored
    ports.Remove("Port 9"); // no such entry: nothing happens
    ASSERT_EQ(3, ports.Count());
    // Values are not positions: S1P1 moves up from index 3 to 2 but keeps the value 3.
    EXPECT_EQ("S1P1", LabelOfValue(ports.Entries(), 3));
    EXPECT_EQ(-1, IndexOfLabel(ports.Entries(), "PORT 3"));
    // A table handed out before the change is still readable.
    EXPECT_STREQ("PORT 3", shown[2].label);

    CvOptionList free;
    free.Add(0, "All Port");
    // Assign returns the list it was called on, so calls can be chained.
    EXPECT_EQ(&free, &free.Assign(ports));
    // Changing the source after Assign must not reach the copy, which still has its three entries
    // and "Port 1".
    ports.Remove("Port 1");
    ASSERT_EQ(3, free.Count());
    EXPECT_EQ("Port 1", LabelOfValue(free.Entries(), 1));
    EXPECT_EQ(nullptr, free.Entries()[3].label);

    CvOptionList one;
    one.Add(5, "Port 5");
    one.Remove("port 5");
    EXPECT_EQ(0, one.Count());
    // Removing the last entry brings back the null table of a new list.
    EXPECT_EQ(nullptr, one.Entries());
    CvOptionList empty;
    free.Assign(empty);
    EXPECT_EQ(0, free.Count());
    EXPECT_EQ(nullptr, free.Entries());

    CvOptionList texts;
    texts.AddText("1.3.6", "Entry");
    CvOptionList copy;
    copy.Assign(texts);
    // Assign carries over the text key of an entry, not just its label.
    EXPECT_STREQ("1.3.6", copy.Entries()[0].key);
}
