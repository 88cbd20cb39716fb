/*
 * Checks ComputeMapRebuild, which derives the table of domains and the relations between domains
 * and devices from a plain device list. The devices are built in code, Company supplies the names,
 * and the result is compared row by row, so numbering and order count as much as content.
 */
#include <netmgr/core/data/MapRebuild.h>
#include <netmgr/core/data/NetAddress.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace netmgr;

namespace {

// Both 0 and 42 fall to "General", which lets the first test tell domains made per number from
// domains made per name.
std::string Company(int id)
{
    switch (id) {
    case 7: return "Corvane";
    case 9: return "Brantel";
    default: return "General";
    }
}

double Ip(const char* dotted)
{
    // The parsed result is used unchecked, so the text must be a valid address.
    return AddressToColumn(*ParseAddress(dotted));
}

} // namespace

TEST(MapRebuildTest, SubnetAndCompanyDomainsWithRelations)
{
    const std::vector<RebuildDevice> devices = {{1, Ip("192.168.1.5"), 9},
                                                {2, Ip("10.9.9.9"), 7},
                                                {3, Ip("172.17.1.1"), 7},
                                                {4, Ip("10.1.2.3"), 0},
                                                {5, Ip("230.1.1.1"), 9},
                                                {6, Ip("172.16.1.1"), 7},
                                                {7, 0.0, 42}}; // no address: a company domain only
    std::vector<std::string> texts;
    MapRebuildResult r = ComputeMapRebuild(devices, Company, [&](int, const std::string& t) { texts.push_back(t); });

    struct Expect {
        int id;
        const char* name;
        int type;
        std::optional<int> number;
        int parent;
    };
    const std::vector<Expect> expected = {
        {1, "Root", 0, 3, 0},       {2, "Ethernet", 1, 4, 1},   {3, "CompanyGroup", 2, {}, 1},
        {4, "Favorite", 3, {}, 1},  {5, "Topology", 5, {}, 1},  {6, "10.0.0.0", 1, 2, 2},
        {7, "172.16.0.0", 1, 1, 2}, {8, "172.17.0.0", 1, 1, 2}, {9, "192.168.1.0", 1, 1, 2},
        {10, "General", 2, 1, 3},   {11, "Corvane", 2, 3, 3},   {12, "Brantel", 2, 2, 3},
        {13, "General", 2, 1, 3}};
    ASSERT_EQ(r.Maps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(r.Maps[i].MapID, expected[i].id);
        EXPECT_EQ(r.Maps[i].MapName, expected[i].name);
        EXPECT_EQ(r.Maps[i].MapType, expected[i].type);
        EXPECT_EQ(r.Maps[i].MapNumber, expected[i].number);
        EXPECT_EQ(r.Maps[i].ParentID, expected[i].parent);
    }
    EXPECT_EQ(r.NextMapID, 14);

    const std::vector<RelationRow> relations = {{6, 4},  {6, 2},  {7, 6},  {8, 3},  {9, 1}, // address order
                                                {10, 4}, {11, 2}, {11, 6}, {11, 3}, {12, 1},
                                                {12, 5}, {13, 7}}; // company order, then address order
    EXPECT_EQ(r.Relations, relations);
    // Searched for in the whole list, so the other texts and their order are left open; the two
    // blanks belong to the match.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Processing  Device 2 of domain 10.0.0.0"), texts.end());
}

TEST(MapRebuildTest, EmptyDeviceTableGivesOnlyTheFixedDomains)
{
    MapRebuildResult r = ComputeMapRebuild({}, Company);
    ASSERT_EQ(r.Maps.size(), 5u);
    // Ethernet's number is zero here, not unset as it is for CompanyGroup.
    EXPECT_EQ(r.Maps[1].MapNumber, 0);
    EXPECT_TRUE(r.Relations.empty());
    EXPECT_EQ(r.NextMapID, 6);
}

TEST(MapRebuildTest, UnusableAddressesGetNoSubnet)
{
    // Bad column values from a damaged table must not make up a network.
    MapRebuildResult r = ComputeMapRebuild({{1, -5.0, 0},
                                            {2, 1e12, 0},
                                            {3, 3.5, 0},
                                            {4, Ip("0.0.0.9"), 0},
                                            {5, Ip("255.255.255.255"), 0},
                                            {6, Ip("11.0.0.0"), 0},
                                            {7, Ip("10.255.255.255"), 0}},
                                           Company);
    ASSERT_EQ(r.Maps.size(), 8u);
    EXPECT_EQ(r.Maps[5].MapName, "10.0.0.0");
    EXPECT_EQ(r.Maps[6].MapName, "11.0.0.0");
    EXPECT_EQ(r.Maps[1].MapNumber, 2);
    EXPECT_EQ(r.Maps[7].MapNumber, 7); // every device in its company domain
}
