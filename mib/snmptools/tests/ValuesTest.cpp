// Text forms of the value classes, the status tables and the engine-boots file.
#include <mib/snmptools/snmpreq/CvSNMPSession.h>
#include <tests/support/TestSupport.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <gtest/gtest.h>

#include <fstream>

using namespace snmppp;
using namespace cvsnmp;

// Pins the exact texts, parse results and numeric codes that the SNMP value classes, the status
// translation and the engine-boots file must give. Most checks are tables of rows run through one
// loop, which prints the row's input on failure so the bad row can be found. The status tests
// follow an outcome in two steps: a Net-SNMP error or a report OID becomes a status code, and a
// status code becomes a layer code with its text. The boots tests work on real files in a
// temporary directory, and their steps depend on order because later reads see what earlier writes
// left.
TEST(SnmpValues, OidTextForms)
{
    EXPECT_EQ(Oid("1.3.6.1.2.1.1.1.0").get_printable(), "1.3.6.1.2.1.1.1.0");
    EXPECT_EQ(Oid(".1.3.6").get_printable(), "1.3.6");
    // 4294967295 is the largest sub-identifier, as each is an unsigned 32-bit number; the list of
    // bad texts below holds the next value up.
    EXPECT_EQ(Oid("1.3.4294967295").len(), 3u);
    // Empty text is a valid OID of length zero, so a length of 0 alone does not show that parsing
    // failed; valid() has to be asked.
    EXPECT_TRUE(Oid("").valid());
    EXPECT_EQ(Oid("").len(), 0u);
    // A bad text is refused whole: "1.3." does not leave 1.3 behind but an OID of length 0.
    for (const char* bad : {"1..3", "1.3.", "1.a.3", "1.3.4294967296", "1 3", "-1.3"}) {
        Oid o(bad);
        EXPECT_FALSE(o.valid()) << bad;
        EXPECT_EQ(o.len(), 0u) << bad;
    }
    Oid base("1.3.6.1.2.1.2.2.1.2");
    Oid longer = base;
    longer += 5;
    EXPECT_EQ(longer.get_printable(), "1.3.6.1.2.1.2.2.1.2.5");
    // Only the first ten sub-identifiers are compared, so the appended 5 does not count. The walk
    // form's subtree test relies on this prefix match.
    EXPECT_EQ(longer.nCompare(base.len(), base), 0);
    EXPECT_NE(Oid("1.3.7").nCompare(3, base), 0);
}

TEST(SnmpValues, OctetsInHexAndBack)
{
    const unsigned char bytes[] = {0x00, 0x0A, 0x1B, 0xFF};
    // The length is passed because the first byte is zero and would end a C string.
    OctetStr o(bytes, 4);
    EXPECT_EQ(o.get_printable_hex(), "000A1BFF");
    EXPECT_EQ(o.get_printable(), "00 0A 1B FF"); // not all printable: hexadecimal pairs
    EXPECT_EQ(OctetStr("Linux box").get_printable(), "Linux box");
    EXPECT_EQ(OctetStr().get_printable_hex(), "");

    struct Case {
        const char* text;
        bool valid;
        // Built with an explicit length in the rows, since a leading zero byte would otherwise cut
        // the expected value to nothing.
        std::string bytes;
    } cases[] = {
        {"000a1BFF", true, std::string("\x00\x0a\x1b\xff", 4)},
        {"00 0A 1B FF", true, std::string("\x00\x0a\x1b\xff", 4)},
        {"", true, ""},
        {"ABC", false, ""},   // odd digit count
        {"0G", false, ""},    // not a digit
        {"00.11", false, ""}, // separators other than blanks
    };
    for (const auto& c : cases) {
        OctetStr h = OctetStr::from_hex_string(c.text);
        EXPECT_EQ(h.valid(), c.valid) << c.text;
        // Refused text must leave no bytes, so "ABC" does not yield the one byte that its first
        // two digits would make.
        EXPECT_EQ(h.bytes(), c.bytes) << c.text;
    }
}

TEST(SnmpValues, TimeTicksTextAndBack)
{
    // A tick is a hundredth of a second: 8640000 make a day, 360000 an hour, 6000 a minute. The
    // third row adds up to 9378405 and also shows the singular "day". The last is the 32-bit
    // maximum: 497 days take 4294080000, and the remaining 887295 give 2 h, 27 min and 52.95 s.
    struct Case {
        std::uint32_t ticks;
        const char* text;
    } cases[] = {
        {0, "0 days 00h:00m:00s.00th"},
        {100, "0 days 00h:00m:01s.00th"},
        {8640000 + 2 * 360000 + 3 * 6000 + 4 * 100 + 5, "1 day 02h:03m:04s.05th"},
        {4294967295u, "497 days 02h:27m:52s.95th"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeTicks(c.ticks).get_printable(), c.text);
        TimeTicks back(std::string_view(c.text));
        EXPECT_TRUE(back.valid()) << c.text;
        EXPECT_EQ(back.value(), c.ticks) << c.text;
    }
    // Other readable forms, and texts that are not time ticks.
    EXPECT_EQ(TimeTicks(std::string_view("12345")).value(), 12345u);
    // The digits after the point are hundredths, so .50 adds 50 ticks and the sum is 17640050.
    EXPECT_EQ(TimeTicks(std::string_view("2 days 01:00:00.50")).value(), 2u * 8640000 + 360000 + 50);
    // Without a day part the days count as zero.
    EXPECT_EQ(TimeTicks(std::string_view("00:01:00")).value(), 6000u);
    // Minutes above 59 are refused, not carried into the hour; 4294967296 is one past 32 bits, and
    // "1:2" lacks a third field.
    for (const char* bad : {"abc", "1 week 00:00:00", "00:61:00", "4294967296", "1:2"}) {
        TimeTicks t{std::string_view(bad)};
        EXPECT_FALSE(t.valid()) << bad;
        EXPECT_EQ(t.value(), 0u) << bad;
    }
}

TEST(SnmpValues, Counter64AndAddresses)
{
    // The high word comes first: 1 * 4294967296 + 2.
    EXPECT_EQ(Counter64(1u, 2u).get_printable(), "4294967298");
    EXPECT_EQ(Counter64(~std::uint64_t(0)).get_printable(), "18446744073709551615");
    EXPECT_EQ(Counter64(std::uint64_t(0x100000002ull)).high(), 1u);
    // The fraction is cut, not rounded, and a negative number becomes 0 instead of wrapping to a
    // huge count.
    EXPECT_EQ(Counter64::from_long_double(12345.9L).value(), 12345u);
    EXPECT_EQ(Counter64::from_long_double(-3.0L).value(), 0u);
    EXPECT_EQ(Counter64::from_string("18446744073709551615").value(), ~std::uint64_t(0));
    // One above the 64-bit maximum is invalid rather than wrapped to 0.
    EXPECT_FALSE(Counter64::from_string("18446744073709551616").valid());
    EXPECT_FALSE(Counter64::from_string("12a").valid());

    EXPECT_EQ(IpAddress("10.0.0.1").get_printable(), "10.0.0.1");
    EXPECT_TRUE(IpAddress("localhost").valid());
    // Dotted text needs exactly four parts of 0 to 255. The short form "10.0.0", which inet_aton
    // would accept, is refused, and so is a port suffix.
    for (const char* bad : {"", "10.0.0", "10.0.0.256", "10.0.0.1.5", "a b", "10.0.0.1/x"})
        EXPECT_FALSE(IpAddress(bad).valid()) << bad;

    UdpAddress u("10.0.0.1");
    // An address without a port reports 0; the walk form sets the device's port after parsing for
    // this reason.
    EXPECT_EQ(u.get_port(), 0);
    u.set_port(161);
    EXPECT_EQ(u.get_printable(), "10.0.0.1/161");
    EXPECT_EQ(UdpAddress("10.0.0.1/1161").get_port(), 1161);
    // A port above 65535 makes the whole address invalid.
    EXPECT_FALSE(UdpAddress("10.0.0.1/99999").valid());
    EXPECT_FALSE(GenAddress("no such host.invalid").valid());
}

TEST(SnmpValues, BindingValuesAsText)
{
    Vb vb(Oid("1.3.6.1.2.1.1.3.0"));
    vb.set_value(TimeTicks(100));
    EXPECT_EQ(vb.get_printable_value(), "0 days 00h:00m:01s.00th");
    std::uint32_t u = 0;
    EXPECT_EQ(vb.get_value(u), 0);
    EXPECT_EQ(u, 100u);
    Oid o;
    // Reading a binding as a type it does not hold returns an error status, so callers must check
    // the result before using the output.
    EXPECT_EQ(vb.get_value(o), SNMP_CLASS_INVALID);

    vb.set_value(std::int32_t(-5));
    EXPECT_EQ(vb.get_printable_value(), "-5");
    vb.set_value(IpAddress("192.168.1.2"));
    EXPECT_EQ(vb.get_printable_value(), "192.168.1.2");
    vb.set_value(Oid("1.3.6.1.4.1"));
    EXPECT_EQ(vb.get_printable_value(), "1.3.6.1.4.1");
    vb.set_value(Counter64(1u, 0u));
    EXPECT_EQ(vb.get_printable_value(), "4294967296");
    vb.set_null();
    // The syntax is set after the value is cleared, because this marker carries no value and its
    // text comes from the syntax alone. The walk ends on the same syntax.
    vb.set_syntax(sNMP_SYNTAX_ENDOFMIBVIEW);
    EXPECT_EQ(vb.get_printable_value(), "endOfMibView");
}

TEST(SnmpStatus, StatusToLayerCodeAndText)
{
    // Each range has its own offset: 1408 gives -(1408 - 1100) = -308, -1412 gives -(1412 - 1201)
    // = -211, 2 gives -100 - 2 = -102 and -5 gives -400 - 5 = -405. Rows sit at the ends of the
    // ranges and just past them, where the result falls to -527.
    struct Case {
        int status;
        CvSNMPErrorCode code;
        const char* text;
    } cases[] = {
        {0, 0, "(CvSNMP++) Ok!"},
        {1400, 0, "(CvSNMP++) Ok!"},
        {-1401, 0, "(CvSNMP++) Ok!"},
        {-1400, -527, "(CvSNMP++) Unknown error code!"},
        {1401, -301, "(SNMPv3USM) error!"},
        {1408, -308, "(SNMPv3USM) Authentication failure!"},
        {1413, -313, "(SNMPv3USM) Unsupported PrivProtocol!"},
        {1414, -314, "(SNMPv3USM) Address error!"},
        {1415, -527, "(CvSNMP++) Unknown error code!"},
        {-1402, -201, "(SNMPv3) Unsupported Security Model!"},
        {-1412, -211, "(SNMPv3) Unknown UserName!"},
        {-1418, -217, "(SNMPv3) Report sent!"},
        {-1419, -527, "(CvSNMP++) Unknown error code!"},
        {1, -101, "(SNMP) Response PDU Too Big!"},
        {2, -102, "(SNMP) Variable does not exist!"},
        {18, -118, "(SNMP) Cannot create variable, Inconsistent Name!"},
        {19, -527, "(CvSNMP++) Unknown error code!"},
        {-1, -401, "(SNMPClass) Operation failed!"},
        {-5, -405, "(SNMPClass) SNMP request timed out!"},
        {-9, -409, "(SNMPClass)Unknown error code!"},
        {-20, -420, "(SNMP Class) Transport is not supported!"},
        {-23, -423, "(SNMPClass) Blocked Mode Shutdown!"},
        {-24, -527, "(CvSNMP++) Unknown error code!"},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(CvSNMPStatusToError(c.status, text), c.code) << c.status;
        EXPECT_EQ(text, c.text) << c.status;
    }
    EXPECT_EQ(CvSNMPErrorText(-510),
              "(CvSNMP++) Can't send get-next command for a SNMP variable list with single value!");
    EXPECT_EQ(CvSNMPErrorText(-12345), "(CvSNMP++) Unknown error code!");
    try {
        CvSNMPRaise(-509);
        // Reached only if the raise returns, which would otherwise let the test pass without
        // checking anything.
        FAIL();
    } catch (const CvSNMPException& e) {
        EXPECT_STREQ(e.what(), "(CvSNMP++) Invalid IP Address or DNS name!");
        EXPECT_EQ(e.helpContext(), -509);
    }
}

// Net-SNMP's outcomes as the status codes the windows expect, then as the texts they show.
TEST(SnmpStatus, NetSnmpOutcomes)
{
    // Net-SNMP has both a general and a USM code for several failures; each pair must end in one
    // status. An unlisted code such as -9999 gets the general error.
    struct Case {
        int netsnmp;
        int status;
    } cases[] = {
        {SNMPERR_SUCCESS, 0},
        {SNMPERR_TIMEOUT, SNMP_CLASS_TIMEOUT},
        {SNMPERR_UNKNOWN_USER_NAME, SNMPv3_USM_UNKNOWN_SECURITY_NAME},
        {SNMPERR_USM_UNKNOWNSECURITYNAME, SNMPv3_USM_UNKNOWN_SECURITY_NAME},
        {SNMPERR_AUTHENTICATION_FAILURE, SNMPv3_USM_AUTHENTICATION_FAILURE},
        {SNMPERR_USM_AUTHENTICATIONFAILURE, SNMPv3_USM_AUTHENTICATION_FAILURE},
        {SNMPERR_UNSUPPORTED_SEC_LEVEL, SNMPv3_USM_UNSUPPORTED_SECURITY_LEVEL},
        {SNMPERR_USM_UNSUPPORTEDSECURITYLEVEL, SNMPv3_USM_UNSUPPORTED_SECURITY_LEVEL},
        {SNMPERR_DECRYPTION_ERR, SNMPv3_USM_DECRYPTION_ERROR},
        {SNMPERR_USM_DECRYPTIONERROR, SNMPv3_USM_DECRYPTION_ERROR},
        {SNMPERR_UNKNOWN_ENG_ID, SNMPv3_USM_UNKNOWN_ENGINEID},
        {SNMPERR_USM_UNKNOWNENGINEID, SNMPv3_USM_UNKNOWN_ENGINEID},
        {SNMPERR_NOT_IN_TIME_WINDOW, SNMPv3_USM_NOT_IN_TIME_WINDOW},
        {SNMPERR_BAD_SENDTO, SNMP_CLASS_TL_FAILED},
        {SNMPERR_NO_SOCKET, SNMP_CLASS_TL_FAILED},
        {SNMPERR_BAD_ADDRESS, SNMP_CLASS_INVALID_ADDRESS},
        {SNMPERR_TOO_LONG, SNMP_CLASS_INVALID_PDU},
        {SNMPERR_BAD_NAME, SNMP_CLASS_INVALID_OID},
        {SNMPERR_UNKNOWN_SEC_MODEL, SNMPv3_MP_UNSUPPORTED_SECURITY_MODEL},
        {SNMPERR_GENERR, SNMP_CLASS_ERROR},
        {-9999, SNMP_CLASS_ERROR},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusFromNetSnmpError(c.netsnmp), c.status) << c.netsnmp;

    // The fifth row has a leading dot, which must not matter. The last lies under the USM counters
    // but matches none of the listed ones, and gets the general USM text.
    struct Report {
        const char* oid;
        const char* text;
    } reports[] = {
        {"1.3.6.1.6.3.15.1.1.1.0", "(SNMPv3USM) Unsupported SecurityLevel!"},
        {"1.3.6.1.6.3.15.1.1.2.0", "(SNMPv3USM) Message not in TimeWindow!"},
        {"1.3.6.1.6.3.15.1.1.3.0", "(SNMPv3USM) Unknown SecurityName!"},
        {"1.3.6.1.6.3.15.1.1.4.0", "(SNMPv3USM) Unknown EngineID!"},
        {".1.3.6.1.6.3.15.1.1.5.0", "(SNMPv3USM) Authentication failure!"},
        {"1.3.6.1.6.3.15.1.1.6.0", "(SNMPv3USM) Decryption error!"},
        {"1.3.6.1.6.3.11.2.1.3.0", "(SNMPv3) Unknown pdu handlers!"},
        {"1.3.6.1.6.3.12.1.5.0", "(SNMPv3) Unknown Context!"},
        {"1.3.6.1.6.3.15.1.1.50.0", "(SNMPv3USM) error!"},
    };
    for (const auto& r : reports) {
        std::string text;
        CvSNMPStatusToError(statusFromReportOid(r.oid), text);
        EXPECT_EQ(text, r.text) << r.oid;
    }
}

TEST(SnmpBoots, FilePathFromDirectory)
{
    // An empty directory gives a bare relative name, not a path at the root.
    EXPECT_EQ(CvSNMPBootFilePath(""), "CvSNMP_PP_BootCounter");
    EXPECT_EQ(CvSNMPBootFilePath("/var/x"), "/var/x/CvSNMP_PP_BootCounter");
    EXPECT_EQ(CvSNMPBootFilePath("/var/x/"), "/var/x/CvSNMP_PP_BootCounter");
    EXPECT_EQ(CvSNMPBootFilePath("C:\\data\\"), "C:/data/CvSNMP_PP_BootCounter");
}

TEST(SnmpBoots, ReadAndRewriteEntries)
{
    orvtest::TempDir dir;
    std::string file = dir.file("boots");
    // Starts at a value no read here returns, so the check for 0 proves that a failed open resets
    // the output.
    unsigned boots = 99;
    EXPECT_EQ(getBootCounter(file, "snmpWalk", boots), SNMPv3_FILEOPEN_ERROR);
    EXPECT_EQ(boots, 0u);

    // Another engine's entry and comments survive a rewrite; ours is found in either case of hex.
    dir.write("boots", "# comment\n736E6D7057616C6B 7\n");
    // The key in the file is the engine id's bytes in hexadecimal: s is 73, n is 6E, and so on.
    EXPECT_EQ(getBootCounter(file, "snmpWalk", boots), SNMPv3_OK);
    EXPECT_EQ(boots, 7u);
    // A readable file without the entry has its own status, distinct from a file that cannot be
    // opened.
    EXPECT_EQ(getBootCounter(file, "CvSNMP_PP_Application", boots), SNMPv3_NO_ENTRY_ERROR);
    EXPECT_EQ(saveBootCounter(file, "CvSNMP_PP_Application", 1), SNMPv3_OK);
    // An existing entry is replaced where it stands while a new one goes to the end, which fixes
    // the order expected below.
    EXPECT_EQ(saveBootCounter(file, "snmpWalk", 8), SNMPv3_OK);
    std::ifstream in(file);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, "# comment\n736E6D7057616C6B 8\n4376534E4D505F50505F4170706C69636174696F6E 1\n");

    dir.write("boots", "736e6d7057616c6b\n");
    // A missing-entry status here would mean the lower-case key was not recognised; the read error
    // shows it was found but has no number.
    EXPECT_EQ(getBootCounter(file, "snmpWalk", boots), SNMPv3_FILEREAD_ERROR);
    dir.write("boots", "736e6d7057616c6b x\n");
    EXPECT_EQ(getBootCounter(file, "snmpWalk", boots), SNMPv3_FILEREAD_ERROR);
    // A line with stray carriage returns is another engine's entry and stays byte for byte, so a rewrite
    // never turns it into a broken entry of ours.
    dir.write("boots", "736E6D7057616C6B\r\r\n736E6D7057616C6B 7\n");
    EXPECT_EQ(getBootCounter(file, "snmpWalk", boots), SNMPv3_OK);
    EXPECT_EQ(saveBootCounter(file, "snmpWalk", 8), SNMPv3_OK);
    EXPECT_EQ(getBootCounter(file, "snmpWalk", boots), SNMPv3_OK);
    EXPECT_EQ(boots, 8u);
    // One byte more than the 32 an SNMP engine id may have.
    std::string longId(33, 'x');
    EXPECT_EQ(getBootCounter(file, OctetStr(longId), boots), SNMPv3_TOO_LONG_ERROR);
    // Saving does not create missing directories; the walk form stops with a message on such a
    // failure.
    EXPECT_EQ(saveBootCounter(dir.file("missing/dir/boots"), "snmpWalk", 1), SNMPv3_FILEWRITE_ERROR);
}
