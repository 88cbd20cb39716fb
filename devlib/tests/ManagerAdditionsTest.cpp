// The network manager's additions: run-time descriptor lists and the INI reader.
#include <devlib/core/CvSnmpOIDList.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

using namespace devlib;

TEST(OIDList, GrowsWithAnEndRow)
{
    CvSnmpOIDList list;
    // Before the first Add there is no table at all, not one holding just an end row, and Clear
    // must accept that state.
    EXPECT_EQ(nullptr, list.Table());
    list.Clear();
    list.Add("1.3.6.1.2.1.4.20.1.1", "IP Address", CV_TYPE_IPADDRESS, CV_ACCESS_READWRITE);
    list.Add("1.3.6.1.2.1.1.1", "Description", CV_TYPE_OCTETS, CV_ACCESS_READ);
    OidDescriptor* t = list.Table();
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(2, CountDescriptors(t));
    EXPECT_STREQ("Description", t[1].name);
    EXPECT_EQ(CV_TYPE_IPADDRESS, t[0].type);
    EXPECT_EQ(0, t[0].selected);
    // With two rows added, index 2 is the end row; loops over a table stop at its null oid, so
    // CountDescriptors gives 2, not 3.
    EXPECT_EQ(nullptr, t[2].oid);
    EXPECT_EQ(nullptr, t[2].name);
    EXPECT_EQ(0, t[2].type);
    // Texts a session gave the rows move over with them when the table grows.
    std::string value = "10.0.0.1";
    // This string is a local, so neither the growing Add nor the Clear below may delete it.
    t[0].value = &value;
    list.Add("1.3.6.1.2.1.1.5", "Name", CV_TYPE_OCTETS, CV_ACCESS_READ);
    // Table() is called again because the Add may have moved the rows, leaving t dangling.
    EXPECT_EQ(&value, list.Table()[0].value);
    EXPECT_STREQ("1.3.6.1.2.1.4.20.1.1", list.Table()[0].oid);
    list.Clear();
    EXPECT_EQ(nullptr, list.Table());
    list.Add("1.3.6.1.2.1.1.5", "Name", CV_TYPE_OCTETS, CV_ACCESS_READ);
    EXPECT_EQ(1, CountDescriptors(list.Table()));
}

TEST(Ini, ReadStringTrimsAndFallsBack)
{
    orvtest::TempDir dir;
    dir.write("agent.cfg", "[Program Information]\r\nAgent =   10.0.0.1  \r\nEmpty=\r\nTabs=\tv3\t\r\n");
    CvIni ini(dir.file("agent.cfg"));
    EXPECT_EQ("10.0.0.1", ini.ReadString("Program Information", "Agent", ""));
    // Section and key match regardless of case; the default "x" would expose a failed lookup.
    EXPECT_EQ("10.0.0.1", ini.ReadString("program information", "AGENT", "x"));
    EXPECT_EQ("", ini.ReadString("Program Information", "Absent", ""));
    // A key with nothing after the equals sign yields the default, just as an absent one does.
    EXPECT_EQ("0", ini.ReadString("Program Information", "Empty", "0"));
    EXPECT_EQ("v3", ini.ReadString("Program Information", "Tabs", ""));
    CvIni missing(dir.file("none.cfg"));
    EXPECT_EQ("dflt", missing.ReadString("Program Information", "Agent", "dflt"));
}
