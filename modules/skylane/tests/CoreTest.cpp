// The access point utility's widget-free parts: the command line, the title rule, the message
// tables and their files, the object tables and the structured values.
#include <devlib/core/CvConvert.h>
#include <modules/skylane/core/ApObjects.h>
#include <modules/skylane/core/MessageTables.h>
#include <modules/skylane/core/SessionTexts.h>
#include <modules/skylane/core/StartOptions.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <map>

using namespace skylane;

namespace {

// Checks the access point utility's core by calling its functions directly and comparing the
// results with literal values. Most tests run a table of cases: inputs beside the expected result,
// with a trace or message naming the failing case. Files the code reads are written into a
// temporary directory first. The message tables are program-wide state, so the tests that load
// files into them reset them before and after; otherwise a replaced text would leak into the next
// test. The byte layouts of the device's structured values are pinned by hand-built strings, and
// the key derivation by an independent computation.
struct ScanResult {
    TSnmpData data;
    int count;
};

ScanResult scan(const std::vector<std::string>& args)
{
    // Each call starts from an empty TSnmpData, so a value seen afterwards can only have come from
    // this command line.
    ScanResult r{{}, 0};
    r.count = ScanCommandLine(args, r.data);
    return r;
}

} // namespace

// The count is of switches met, not of distinct ones: "/I" given twice with "/R" and "/W" gives 4,
// and the later address replaces the earlier. A caller that takes 4 as "all present" would accept
// that line although the name is empty.
TEST(SkylaneStartTest, SwitchesCountOnlyAtTheStartOfAnArgument)
{
    struct Case {
        std::vector<std::string> args;
        int count;
        std::string address, name, read, write;
    } cases[] = {
        {{"/I10.0.0.1", "/Nap", "/Rpub", "/Wpriv"}, 4, "10.0.0.1", "ap", "pub", "priv"},
        {{"/I10.0.0.1", "/Rpub", "/Wpriv"}, 3, "10.0.0.1", "", "pub", "priv"},
        {{"x/I10.0.0.1"}, 0, "", "", "", ""},                     // not at the start: no switch
        {{"/i10.0.0.1", "/r1", "/w2", "/n3"}, 0, "", "", "", ""}, // lower case: no switches
        {{"/I10.0.0.1/R1"}, 1, "10.0.0.1/R1", "", "", ""},        // one "/I", the rest is its value
        {{"/I10.0.0.1", "/I10.0.0.2", "/Rr", "/Ww"}, 4, "10.0.0.2", "", "r", "w"},
        {{"plain", "", "/", "/X1"}, 0, "", "", "", ""},
        {{"/I", "/N", "/R", "/W"}, 4, "", "", "", ""}, // empty values still count
    };
    for (const Case& c : cases) {
        const ScanResult r = scan(c.args);
        // Names the case by its first argument, so every case needs at least one; front() on an
        // empty vector is undefined.
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(r.count, c.count);
        EXPECT_EQ(r.data.agentAddress, c.address);
        EXPECT_EQ(r.data.deviceName, c.name);
        EXPECT_EQ(r.data.readCommunity, c.read);
        EXPECT_EQ(r.data.writeCommunity, c.write);
    }
}

// The title has an order of preference: a configured name is used whole, else the device name is
// put before "SNMP Utility", else the generic title stands.
TEST(SkylaneStartTest, TitleAndIniSettings)
{
    EXPECT_EQ(BuildTitle("", ""), "Wireless AP SNMP Utility");
    EXPECT_EQ(BuildTitle("", "WAP-11"), "WAP-11 SNMP Utility");
    EXPECT_EQ(BuildTitle("My AP", "WAP-11"), "My AP");
    EXPECT_EQ(WindowTitle("Wireless AP SNMP Utility", "127.0.0.2"), "Wireless AP SNMP Utility : 127.0.0.2");

    orvtest::TempDir dir;
    TSysIniInfo info;
    // A missing file is no error: the settings come out as the defaults, here with no device name
    // to build a title from.
    ReadSysIniInfo(dir.file("missing.ini"), "", info);
    EXPECT_EQ(info.title, "Wireless AP SNMP Utility");
    EXPECT_FALSE(info.onlyWriteCommunity);
    // The blanks around the name must be trimmed, and the name from the file must win over the
    // device name passed in the next call.
    dir.write("Skylane.ini", "[System Information]\nName= Office AP \nOnlyWriteCommStr=0\n");
    ReadSysIniInfo(dir.file("Skylane.ini"), "ignored", info);
    EXPECT_EQ(info.title, "Office AP");
    EXPECT_TRUE(info.onlyWriteCommunity); // any non-empty value, "0" included
}

TEST(SkylaneMessagesTest, FilesReplaceEntriesLineByLine)
{
    ResetMessageTables();
    orvtest::TempDir dir;
    // Three lines, the second blank: entries 0 and 1 only.
    dir.write("utility_err.txt", "First\n   \n  Second kept blanks  \r\n");
    std::string snmp;
    // These lines fill entries 0 to 20, so the next two land on 21 and 22. The 20 surplus lines
    // then start at entry 23; the table ends at 34, so 12 of them are stored and 8 dropped.
    for (int i = 0; i < 21; ++i)
        snmp += "s" + std::to_string(i) + "\n";
    snmp += "Zeit abgelaufen!\nline 23\n";
    for (int i = 0; i < 20; ++i)
        snmp += "beyond the table\n";
    dir.write("snmp_err.txt", snmp);
    dir.write("common_err.txt", std::string(300, 'a') + "\n");
    LoadMessageFiles(dir.path() + "/");

    EXPECT_EQ(UtilityMessageTable[0], "First");
    EXPECT_EQ(UtilityMessageTable[1], "  Second kept blanks  ");
    // The file supplied only two entries, so from here on the built-in texts must remain.
    EXPECT_EQ(UtilityMessageTable[2], "The length of the wep key is not enough!");
    EXPECT_EQ(UtilityMessageTable[16], "Apply Change and Reset System");
    EXPECT_EQ(SnmpMessageTable[21], "Zeit abgelaufen!");
    EXPECT_EQ(SnmpMessageTable.size(), 35u); // surplus lines are ignored
    EXPECT_EQ(SnmpMessageTable[34], "beyond the table");
    // A line longer than 255 characters is read in pieces, each a line.
    EXPECT_EQ(CommonMessageTable[0], std::string(255, 'a'));
    EXPECT_EQ(CommonMessageTable[1], std::string(45, 'a'));
    EXPECT_EQ(CommonMessageTable[2], "Please enter a number between [MIN] and [MAX].");

    // A file that cannot be read leaves the table as it is, earlier replacements included; it does
    // not bring the built-in texts back. Only the reset below does that.
    LoadMessageTable(UtilityMessageTable, dir.file("missing.txt"));
    EXPECT_EQ(UtilityMessageTable[0], "First");
    ResetMessageTables();
    EXPECT_EQ(UtilityMessageTable[0], "Warning : read community string inconsist!");
    EXPECT_EQ(UtilityMessageTable[7], UtilityMessageTable[13]);
}

TEST(SkylaneMessagesTest, StatusTextsComeFromTheSnmpTable)
{
    ResetMessageTables();
    // The second row has no name, so its status text falls back to the row's index, "field(1)".
    // The empty last row ends the table.
    devlib::OidDescriptor rows[] = {
        {"1.3.6.1.4.1.410.1.2.1.3", "ESSID", devlib::CV_TYPE_OCTETS, devlib::CV_ACCESS_READWRITE},
        {"1.3.6.1.4.1.410.1.2.1.2", "", devlib::CV_TYPE_INTEGER, devlib::CV_ACCESS_READWRITE},
        {}};
    struct Case {
        int32_t status;
        int32_t row;
        const char* text;
    } cases[] = {
        {0, 0, "Ok!"},
        {16, 0, "Wrong community string!"},
        {4, 0, "Can't write read-only object in filed(ESSID)!"},
        {2, 1, "No such OID in field(1)!"},
        {6002, 0, "Bad value type in field(ESSID)!"},
        {6003, 0, "Timeout!"},
        {6008, 0, "Waiting SNMP response!"},
        {-3, 0, "Socket Error!\r\nPlease check if the network is ready and then restart the program."},
        {-4, 0, "Too many items!"},
        {19, 0, "Unexcept SNMP Error!"},
        {6007, 0, "Unexcept SNMP Error!"},
        {12345, 0, "Unexcept SNMP Error!"},
    };
    // Statuses without a text of their own, such as 19, 6007 and 12345, must all end in the same
    // general error text.
    for (const Case& c : cases)
        EXPECT_EQ(StatusText(c.status, c.row, rows), c.text) << c.status;

    // Replaced texts are used as read; a field text without "(" still gets the row and ")!".
    orvtest::TempDir dir;
    // One line for each of the 35 entries, with a recognizable text at the entries checked below
    // and "e" plus the index elsewhere, so a wrong index shows in the failure message.
    std::string snmp;
    for (int i = 0; i < 35; ++i)
        snmp += i == 2    ? "Unbekannt \n"
                : i == 21 ? "Zeit abgelaufen!\n"
                : i == 30 ? "Anders\n"
                : i == 31 ? "R:[ERROR]\n"
                          : "e" + std::to_string(i) + "\n";
    dir.write("snmp_err.txt", snmp);
    LoadMessageFiles(dir.path() + "/");
    // The blank at the end of the replaced line is kept, and it is what separates the text from
    // the field name.
    EXPECT_EQ(StatusText(2, 0, rows), "Unbekannt ESSID)!");
    EXPECT_EQ(StatusText(6003, 0, rows), "Zeit abgelaufen!");
    EXPECT_EQ(StatusText(6007, 0, rows), "Anders");
    const devlib::CvSessionTraits traits = SessionTraits();
    EXPECT_STREQ(devlib::MessageText(traits.statusLines, 1), "R:[ERROR]");
    EXPECT_STREQ(devlib::MessageText(traits.statusLines, 4), "e34");
    EXPECT_TRUE(traits.storeAnswerReportedAsRead);
    ResetMessageTables();
}

TEST(SkylaneOptionsTest, OptionFileAndSplit)
{
    orvtest::TempDir dir;
    // Only lines with a comma become entries, so four lines give two. Blanks are trimmed at the
    // ends of the line and around the label, but not at the end of the key.
    dir.write("rates.txt", "  82848B96,Auto \nno comma here\n0A141E , 1-2 Mbps\n\n");
    devlib::CvOptionList list;
    ASSERT_TRUE(list.LoadFromFile(dir.file("rates.txt"), true));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_STREQ(list.Entries()[0].key, "82848B96");
    EXPECT_STREQ(list.Entries()[0].label, "Auto");
    EXPECT_STREQ(list.Entries()[1].key, "0A141E "); // blanks before the comma stay
    EXPECT_STREQ(list.Entries()[1].label, "1-2 Mbps");
    // Keys compare without regard to case but otherwise exactly: the second key's trailing blank
    // makes the lookup of "0A141E" fail. A null list is searched as an empty one.
    EXPECT_EQ(devlib::CvOptionList::IndexOfTextValue(list.Entries(), "82848b96"), 0);
    EXPECT_EQ(devlib::CvOptionList::IndexOfTextValue(list.Entries(), "0A141E"), -1);
    EXPECT_EQ(devlib::CvOptionList::IndexOfTextValue(nullptr, "0A141E"), -1);

    // A failed load keeps the old entries, while an empty file is a successful load that clears
    // them.
    EXPECT_FALSE(list.LoadFromFile(dir.file("missing.txt"), true));
    EXPECT_EQ(list.Count(), 2);
    dir.write("empty.txt", "");
    EXPECT_TRUE(list.LoadFromFile(dir.file("empty.txt"), true));
    EXPECT_EQ(list.Count(), 0);
    // With false the keys are read as numbers: "12x" gives 12 from its leading digits, and an
    // empty key gives 0.
    dir.write("numbers.txt", "12x,Twelve\n,None\n");
    list.LoadFromFile(dir.file("numbers.txt"), false);
    EXPECT_EQ(devlib::CvOptionList::IndexOfValue(list.Entries(), 12), 0);
    EXPECT_EQ(devlib::CvOptionList::IndexOfValue(list.Entries(), 0), 1);
    EXPECT_EQ(devlib::CvOptionList::IndexOfValue(list.Entries(), 5), -1);

    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    } cases[] = {{"a,,b,", {"a", "", "b", ""}}, {"whole", {"whole"}}, {"", {}}, {",", {"", ""}}};
    for (const Case& c : cases) {
        // SplitText appends to what the vector already holds. Separators at the ends or side by
        // side give empty pieces, yet an empty text gives none at all.
        std::vector<std::string> out{"kept"};
        devlib::SplitText(c.text, out);
        std::vector<std::string> want{"kept"};
        want.insert(want.end(), c.pieces.begin(), c.pieces.end());
        EXPECT_EQ(out, want) << c.text;
    }
}

TEST(SkylaneObjectsTest, TablesFollowTheDevice)
{
    const auto& groups = ApObjectGroups();
    ASSERT_EQ(groups.size(), 15u);
    EXPECT_STREQ(groups[10].statusName, "Wireless Group");
    EXPECT_EQ(devlib::CountDescriptors(WirelessGroupOids), 8);
    EXPECT_STREQ(WirelessGroupOids[wgEssIdLength].oid, "1.3.6.1.4.1.410.1.2.1.2");
    EXPECT_STREQ(WirelessGroupOids[wgBssid].oid, "1.3.6.1.4.1.410.1.1.4.2");
    EXPECT_EQ(WirelessGroupOids[wgBssid].type, devlib::CV_TYPE_BINARY);
    EXPECT_EQ(devlib::CountDescriptors(PrivacyGroupOids), 7);
    EXPECT_STREQ(AdminPasswordOids[1].name, "Manufacture Password");
    EXPECT_EQ(IpConfigOids[0].type, devlib::CV_TYPE_IPADDRESS);
    EXPECT_EQ(SystemInfoOids[2].type, devlib::CV_TYPE_MAC);
    EXPECT_EQ(SystemInfoOids[1].access, devlib::CV_ACCESS_READ);
    // Every object sits under the enterprise subtree; OIDs are unique except Bridge Mode, which
    // the site survey table shares with the Wireless Group.
    std::map<std::string, std::string> seen;
    // Each group's rows are walked up to the one whose oid is null, so a table lacking that row
    // would be read past its end.
    for (const ApObjectGroup& g : groups)
        for (const devlib::OidDescriptor* r = g.rows; r->oid; ++r) {
            EXPECT_EQ(std::string(r->oid).rfind("1.3.6.1.4.1.410.1.", 0), 0u) << r->oid;
            // emplace keeps the first entry and reports a repeated OID through fresh, so the size
            // checked after the loops counts distinct objects.
            auto [it, fresh] = seen.emplace(r->oid, r->name);
            EXPECT_TRUE(fresh || std::string(r->name) == "Bridge Mode") << r->oid;
        }
    EXPECT_EQ(seen.size(), 42u); // every object of the device
    EXPECT_STREQ(kOnOffLabels[0].label, "Disabled");
    EXPECT_EQ(kWepTypeLabels[1].value, 1);
    EXPECT_STREQ(kWepTypeLabels[2].label, "Enable 128");
}

TEST(SkylaneObjectsTest, RegulatoryDomainsAndChannels)
{
    struct Case {
        uint32_t code;
        std::string text;
        std::vector<std::string> channels;
    } cases[] = {
        {0x30, "ETSI", {" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", " 10", " 11", " 12", " 13"}},
        {0x31, "SPAIN", {" 10", " 11"}},
        {0x40, "MKK", {" 14"}},
        {0x10, "FCC", {" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", " 10", " 11"}},
        {0x32, "FRANCE", {" 10", " 11", " 12", " 13"}},
        {0x77, "119", {}},
    };
    for (const Case& c : cases) {
        // The code is a 32-bit number at byte 12, least significant byte first, so setting that
        // one byte is enough for codes below 0x100. An unknown code such as 0x77 is shown in
        // decimal, 119, and has no channels.
        std::string structure(16, '\0');
        structure[12] = static_cast<char>(c.code);
        ASSERT_EQ(RegulatoryDomainCode(structure), c.code);
        EXPECT_EQ(RegulatoryDomainText(c.code), c.text);
        devlib::CvOptionList list;
        // A leftover entry, which BuildChannelList must remove; for the unknown code the list has
        // to end up empty.
        list.Add(99, "old");
        BuildChannelList(c.code, list);
        std::vector<std::string> texts;
        for (int i = 0; i < list.Count(); ++i) {
            // The value is not the channel number: for SPAIN, " 10" has value 1 and " 11" value 2.
            EXPECT_EQ(list.Entries()[i].value, i + 1); // the value is the position
            texts.push_back(list.Entries()[i].label);
        }
        EXPECT_EQ(texts, c.channels) << c.text;
    }
    EXPECT_EQ(RegulatoryDomainCode(std::string(15, '\0')), std::nullopt);
    EXPECT_EQ(RegulatoryDomainCode(std::string("\0\0\0\0\0\0\0\0\0\0\0\0\x01\x02\x03\x04", 16)), 0x04030201u);
}

TEST(SkylaneObjectsTest, StructuredValues)
{
    // Two counters, least significant byte first; the ninth byte is no whole counter and is
    // dropped. The explicit length is needed because the zeros would otherwise end the string.
    EXPECT_EQ(DecodeCounters(std::string("\x01\0\0\0\xff\xff\xff\xff\x07", 9)), (std::vector<uint32_t>{1, 0xFFFFFFFF}));

    // Two records of 8 bytes, a number with its least significant byte first and a 6-byte address,
    // then one stray byte. The number 02 01 reads as 0x0102. The second argument of DecodeStations
    // is an upper limit: 5 still yields the two whole records, 1 yields one.
    const std::string stations("\x02\x01\xaa\xbb\xcc\xdd\xee\xff"
                               "\x03\x00\x01\x02\x03\x04\x05\x06"
                               "\x09",
                               17);
    auto s = DecodeStations(stations, 5);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].number, 0x0102);
    EXPECT_EQ(s[0].mac[5], 0xff);
    EXPECT_EQ(DecodeStations(stations, 1).size(), 1u);

    // Records of 48 bytes: the BSSID at 0, the channel at 8, the flags at 10 and the SSID at 16.
    // Decoding stops at the first zero BSSID, and fewer than 48 bytes give no record.
    std::string aps(48 * 3, '\0');
    const char bssid[] = "\x00\x11\x22\x33\x44\x55";
    aps.replace(0, 6, bssid, 6);
    aps[6] = 45;
    aps[8] = 6;
    aps[10] = 0x15;
    aps.replace(16, 4, "home");
    aps.replace(48 + 16, 32, std::string(32, 'z')); // a full SSID without NUL, BSSID zero: the end
    auto list = DecodeKnownAps(aps);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].ssid, "home");
    EXPECT_EQ(list[0].channel, 6);
    EXPECT_EQ(list[0].flags, 0x15);
    EXPECT_TRUE(DecodeKnownAps(std::string(48, '\0')).empty());
    EXPECT_TRUE(DecodeKnownAps(std::string(47, '\x01')).empty());

    const std::array<uint8_t, 6> mac{1, 2, 3, 4, 5, 6};
    // Byte order differs by direction. A write puts count and index most significant byte first,
    // 0x0102 as 01 02; the read request below puts its index least significant first, 0x0203 as 03
    // 02, and the answer's count and index are read that way too.
    EXPECT_EQ(AuthorizedMacWriteRecord(0x0102, 0x0003, mac),
              std::string("\x01\x00\x01\x02\x00\x03\x01\x02\x03\x04\x05\x06", 12));
    EXPECT_EQ(AuthorizedMacReadRequest(0x0203), std::string("\x02\x00\x00\x00\x03\x02\0\0\0\0\0\0", 12));
    auto answer = DecodeAuthorizedMacAnswer(std::string("\x02\x00\x05\x00\x02\x00\x0a\x0b\x0c\x0d\x0e\x0f", 12));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->count, 5);
    EXPECT_EQ(answer->index, 2);
    EXPECT_EQ(answer->mac[0], 0x0a);
    EXPECT_FALSE(DecodeAuthorizedMacAnswer(std::string(11, '\0')));
}

// The quick key: chained CRC-32 passes, checked against python3's zlib (an independent CRC-32).
TEST(SkylaneObjectsTest, QuickKeyDerivation)
{
    // Room for the longest result, 4 keys of 13 bytes; a length of 5 fills only the first 20.
    uint8_t out[52] = {};
    EXPECT_EQ(QuickKeyToWepKeys("", 5, out), -1);
    ASSERT_EQ(QuickKeyToWepKeys("123456789", 5, out), 0);
    // The standard CRC-32 check value for these nine digits is 0xCBF43926, stored least
    // significant byte first.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x26, 0x39, 0xF4, 0xCB}));
    // Pass k continues from the previous pass's CRC (zlib's start value is the inverse of the
    // register) over the phrase with every byte increased by k, 255 becoming 0.
    const char* script = "import sys, zlib\n"
                         "phrase = bytes.fromhex(sys.argv[1]); total = 4 * int(sys.argv[2]); out = b''; crc = 0\n"
                         "while len(out) < total:\n"
                         "    crc = zlib.crc32(phrase, crc)\n"
                         "    out += crc.to_bytes(4, 'little')[:total - len(out)]\n"
                         "    crc ^= 0xFFFFFFFF\n"
                         "    phrase = bytes((b + 1) & 0xFF for b in phrase)\n"
                         "print(out.hex().upper())\n";
    struct Case {
        // The first phrase is written as two literals because "a" is a hex digit and would be
        // taken into the \xff escape. Its bytes 255 and 254 wrap to 0 on the second and third
        // passes, within the five passes that 20 bytes take.
        std::string phrase;
        int length;
    } cases[] = {{"\xff"
                  "a\xfe",
                  5},
                 {"secret\xff", 13},
                 {"x", 13}};
    for (const Case& c : cases) {
        std::vector<uint8_t> got(size_t(4 * c.length));
        ASSERT_EQ(QuickKeyToWepKeys(c.phrase, c.length, got.data()), 0);
        const std::string hex = devlib::BinaryToHexText(got.data(), got.size());
        const auto python =
            orvtest::run({"python3", "-c", script,
                          devlib::BinaryToHexText(reinterpret_cast<const uint8_t*>(c.phrase.data()), c.phrase.size()),
                          std::to_string(c.length)});
        // The test needs python3 on the machine; without a clean run there is nothing to compare
        // with.
        ASSERT_EQ(python.exitCode, 0) << python.err;
        EXPECT_EQ(hex + "\n", python.out) << c.length;
    }
}

TEST(SkylaneObjectsTest, KnownApRows)
{
    KnownApRecord r;
    r.bssid = {0x00, 0x11, 0x22, 0xaa, 0xbb, 0xcc};
    r.ssid = "office";
    r.channel = 6;
    struct Case {
        uint8_t rssi, quality, flags;
        std::vector<std::string> columns;
    } cases[] = {
        {20, 0, 0x01, {"office", "001122AABBCC", "50%", "0%", "6", "No", "Infrastructure", "Long"}},
        {60, 41, 0x14, {"office", "001122AABBCC", "100%", "100%", "6", "Yes", "", "Short"}},
    };
    for (const Case& c : cases) {
        // The percentages are not the raw values: an rssi of 20 shows as 50% and 60 as 100%, and a
        // quality of 41 as 100%.
        r.rssi = c.rssi;
        r.linkQuality = c.quality;
        r.flags = c.flags;
        EXPECT_EQ(KnownApColumns(r), c.columns);
    }
    // The second argument selects which records are listed: 3 takes this one only once flag bit 0
    // is set, 4 and 5 take it with the bit clear, and 2 refuses it with the bit set.
    r.flags = 0;
    EXPECT_FALSE(KnownApListed(r, 3));
    EXPECT_TRUE(KnownApListed(r, 4));
    EXPECT_TRUE(KnownApListed(r, 5));
    r.flags = 1;
    EXPECT_TRUE(KnownApListed(r, 3));
    EXPECT_FALSE(KnownApListed(r, 2));
}
