/*
 * Checks the pane logic without a window: drops on the tree, drops of list rows, row sorting, the
 * find function and the statistics. Each test that needs a network builds its own SampleTree, a
 * flat list of nodes in display order in which the level alone tells what lies below what. The
 * tests look entries up by alias, pass their indexes or node pointers to the rule functions and
 * compare the verdicts, rows and counts that come back. Expected values therefore depend on the
 * order, levels, map IDs and aliases of the sample, and a changed entry can move results in
 * several tests.
 */
#include <netmgr/ui/logic/PaneLogic.h>
#include <tests/support/TestSupport.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

using namespace netmgr;
using namespace netmgr::ui;

namespace {

// A small network: two subnets below Ethernet (the first with a subdomain), a company, a
// favourite domain with a subdomain named like a device, and a topology.
class SampleTree {
public:
    // Entries must be added parent first, directly followed by their subtree, because position and
    // level form the hierarchy. The parent map ID repeats that relation and has to agree with it:
    // Sub10 stands at level 3 after Net10 and names map 6 as its parent.
    SampleTree()
    {
        map(0, "Root", 1, -1, 0);
        map(1, "Ethernet", 2, 1, 1);
        map(2, "Net10", 6, 2, 1);
        // The same device is entered again under a company and under Fav2, with device ID 100 each
        // time but another parent map ID. This lets the tests tell one device from its several
        // entries.
        device(3, "A", 100, 6, 1, "Router/Switch", "10.1.1.1");
        map(3, "Sub10", 9, 6, 1);
        device(4, "C", 102, 9, 1, "Hub/Repeater", "10.1.1.10");
        map(2, "Net20", 7, 2, 1);
        // This address contains A's address as a substring, as C's does too, so a substring search
        // finds all three devices while a whole-word search finds A alone.
        device(3, "B", 101, 7, 0, "Unknown", "110.1.1.1");
        map(1, "CompanyGroup", 3, 1, 2);
        map(2, "Corvane", 8, 3, 2);
        device(3, "A", 100, 8, 1, "Router/Switch", "10.1.1.1");
        map(1, "Favorite", 4, 1, 3);
        map(2, "Fav1", 10, 4, 3);
        map(3, "A", 12, 10, 3);
        map(2, "Fav2", 13, 4, 3);
        device(3, "A", 100, 13, 1, "Router/Switch", "10.1.1.1");
        map(1, "Topology", 5, 1, 5);
        map(2, "Topo1", 11, 5, 5);
    }

    // The alias "A" names four entries, three of the device and one subdomain, so the parent map
    // ID is needed to pick one. With parent 6 the result is entry 3, the device in Net10. No match
    // gives -1, which the drop rules read as empty space, so the alias must be spelled as in the
    // tree.
    int index(const std::string& alias, int parentMapID) const
    {
        for (int i = 0; i < int(tree.size()); ++i)
            if (tree[i].Node->GetAliasName() == alias && tree[i].Node->GetParentMapID() == parentMapID)
                return i;
        return -1;
    }
    // Gives the first match in tree order and is meant for aliases that occur once. Several
    // callers use the result directly as a subscript, so the alias has to exist.
    int index(const std::string& alias) const
    {
        for (int i = 0; i < int(tree.size()); ++i)
            if (tree[i].Node->GetAliasName() == alias)
                return i;
        return -1;
    }

    // Holds raw pointers into nodes_, so it may be used only while this object lives.
    Tree tree;

private:
    CNode& add(int level)
    {
        // Each node is allocated on its own, so the pointer stored in the tree stays valid when
        // the vector grows and moves its elements.
        nodes_.push_back(std::make_unique<CNode>());
        tree.push_back({nodes_.back().get(), level});
        return *nodes_.back();
    }
    void map(int level, const std::string& alias, int mapID, int parent, int mapType)
    {
        CNode& n = add(level);
        n.SetAliasName(alias);
        n.SetMapID(mapID);
        n.SetParentMapID(parent);
        n.SetMapType(mapType);
        // A map carries device ID -1 and a device carries map ID -1, so at most one of the two IDs
        // identifies a node.
        n.SetDeviceID(-1);
        n.SetNodeKind(MapNodeKind);
    }
    void device(int level, const std::string& alias, int deviceID, int parent, int type, const std::string& role,
                const std::string& ip)
    {
        CNode& n = add(level);
        n.SetMapID(-1);
        n.SetDeviceID(deviceID);
        n.SetParentMapID(parent);
        n.SetNodeKind(DeviceNodeKind);
        n.SetDeviceType(type);
        n.SetIPAddress(ip);
        // The alias is passed only here, as the first list text, and the look-ups of devices by
        // alias depend on it.
        n.SetListTexts(alias, "", role, "");
    }
    std::vector<std::unique_ptr<CNode>> nodes_;
};

} // namespace

TEST(TreeDropRules, EachCaseGivesItsMessageOrResult)
{
    SampleTree s;
    struct Case {
        std::string what;
        int source, target;
        DropAction action;
        std::string message;
    };
    // A is looked up with its parent because the drop rules judge the entry that is dragged: the
    // one in Net10 may go to Sub10 but not to Net20.
    const int devA = s.index("A", 6), net10 = s.index("Net10"), net20 = s.index("Net20"), sub10 = s.index("Sub10");
    const Case cases[] = {
        {"device onto its own domain", devA, net10, DropAction::Message,
         "The device A had been in this domain already."},
        {"domain onto the domain it is in", sub10, net10, DropAction::Message,
         "The domain Sub10 had been in this domain already."},
        {"device onto a domain holding a subdomain of its name", devA, s.index("Fav1"), DropAction::Message,
         "The device A had been in this domain already."},
        {"device onto another subnet", devA, net20, DropAction::Message, "Illegal Paste"},
        {"subnet onto another subnet", net10, net20, DropAction::Message, "Illegal Paste"},
        {"device onto the Ethernet top domain", devA, s.index("Ethernet"), DropAction::Message, "Illegal Paste"},
        {"top domain onto a subnet", s.index("CompanyGroup"), net20, DropAction::Message, "Illegal Paste"},
        {"device onto a domain below its subnet", devA, sub10, DropAction::Copy, ""},
        {"device onto a favourite domain", s.index("B"), s.index("Fav2"), DropAction::Copy, ""},
        {"domain onto a favourite domain", net10, s.index("Fav2"), DropAction::Copy, ""},
        {"domain onto its own subdomain", net10, sub10, DropAction::ErrorBox, kSameDomainMessage},
        {"device onto a topology", devA, s.index("Topo1"), DropAction::Message, kDeviceToTopologyMessage},
        {"domain onto the Topology top domain", net10, s.index("Topology"), DropAction::Message,
         kDomainToTopologyMessage},
        {"topology onto a domain", s.index("Topo1"), s.index("Fav2"), DropAction::Message, kTopologyToDomainMessage},
        {"Topology top domain onto a domain", s.index("Topology"), s.index("Fav2"), DropAction::Message,
         kTopologyToDomainMessage},
        {"onto a device", net20, devA, DropAction::Nothing, ""},
        {"onto the root", devA, 0, DropAction::Nothing, ""},
        {"onto empty space", devA, -1, DropAction::Nothing, ""},
        {"onto itself", net10, net10, DropAction::Nothing, ""},
        {"Favorite dragged", s.index("Favorite"), s.index("Fav2"), DropAction::Nothing, ""},
        {"root dragged", 0, net10, DropAction::Nothing, ""},
    };
    // Each row runs by itself on the same tree, since the check returns a verdict and the copy
    // itself is not carried out. The trace names the row in a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DropVerdict v = CheckTreeDrop(s.tree, c.source, c.target);
        EXPECT_EQ(int(v.action), int(c.action));
        EXPECT_EQ(v.message, c.message);
    }
    // Two drops that both end in Copy differ here: a domain copied to a favourite domain makes the
    // target current, a device copied to a subdomain does not.
    EXPECT_TRUE(CheckTreeDrop(s.tree, net10, s.index("Fav2")).targetBecomesCurrent);
    EXPECT_FALSE(CheckTreeDrop(s.tree, devA, sub10).targetBecomesCurrent);
}

TEST(ListDropRules, DuplicatesRefuseAllAndStopsKeepEarlierEntries)
{
    SampleTree s;
    // The list rules take node pointers instead of tree indexes, as the dragged rows come from the
    // list. This is A's entry in Net10.
    CNode* a = s.tree[s.index("A", 6)].Node;
    CNode* b = s.tree[s.index("B")].Node;
    CNode* c = s.tree[s.index("C")].Node;
    CNode* net10 = s.tree[s.index("Net10")].Node;
    CNode* net20 = s.tree[s.index("Net20")].Node;

    // Three rows, the second already in the target: nothing is added.
    const ListDropPlan dup = PlanListDrop(s.tree, s.index("Fav2"), {b, a, c});
    // B comes before A and would be allowed alone, yet the entries stay empty. The duplicate check
    // thus has to cover all rows before the first one is planned.
    EXPECT_EQ(dup.duplicateMessage, "The device A had been in this domain already.");
    EXPECT_TRUE(dup.entries.empty());

    // Rows of a domain dropped on a topology: domains are skipped, devices added.
    const ListDropPlan topo = PlanListDrop(s.tree, s.index("Topo1"), {b, net20, c});
    // There is one action per row, in row order, so a skipped domain keeps its place and the third
    // action still belongs to C.
    EXPECT_EQ(topo.entries, (std::vector<EntryAction>{EntryAction::Add, EntryAction::Skip, EntryAction::Add}));
    EXPECT_EQ(topo.stop, DropAction::Nothing);

    // The level-2 rule stops after the entries before it.
    const ListDropPlan illegal = PlanListDrop(s.tree, s.index("Sub10"), {a, b});
    // A comes from Net10, the parent of Sub10, and is planned. B comes from Net20 and stops the
    // plan, so the list holds one action for two rows and the caller has to carry out the first
    // before it shows the message.
    EXPECT_EQ(illegal.entries, (std::vector<EntryAction>{EntryAction::Add}));
    EXPECT_EQ(illegal.stop, DropAction::Message);
    EXPECT_EQ(illegal.stopMessage, "Illegal Paste");

    // A domain onto one of its own subdomains.
    const ListDropPlan self = PlanListDrop(s.tree, s.index("Sub10"), {net10});
    EXPECT_EQ(self.stop, DropAction::ErrorBox);
    EXPECT_TRUE(self.entries.empty());
}

TEST(ListSort, ColumnsCompareWithoutCaseAndMissingCellsAsEmpty)
{
    // A domain row has just its name while a device row has four cells, so the comparison must
    // cope with rows of different length.
    const std::vector<std::string> domain{"beta"};
    const std::vector<std::string> device{"Alpha", "Lab", "Router/Switch", "Corvane"};
    EXPECT_GT(CompareRowCells(domain, device, 0, false), 0);
    // The descending flag turns the sign of the result: beta comes after Alpha in the line above
    // and before it here.
    EXPECT_LT(CompareRowCells(domain, device, 0, true), 0);
    EXPECT_LT(CompareRowCells(domain, device, 2, false), 0); // "" before "Router/Switch"
    EXPECT_EQ(CompareRowCells({"ABC"}, {"abc"}, 0, false), 0);
    // Neither row has a column 7, so two empty cells are compared and the rows count as equal
    // although their names differ.
    EXPECT_EQ(CompareRowCells({"a"}, {"b"}, 7, false), 0);
}

TEST(FindRules, MatchesInTreeOrderWithDomainAndRole)
{
    SampleTree s;
    // Joins the four cells of each row with bars, so one comparison covers the name, address,
    // domain and role as well as the order of the rows.
    auto names = [](const FindResult& r) {
        std::vector<std::string> out;
        for (const FindRow& row : r.rows)
            out.push_back(row.Cells[0] + "|" + row.Cells[1] + "|" + row.Cells[2] + "|" + row.Cells[3]);
        return out;
    };
    EXPECT_EQ(names(FindNodes(s.tree, SearchKind::AliasName, "eth", false)),
              (std::vector<std::string>{"Ethernet||Root|Domain"}));
    // The whole-word search respects case, unlike the substring search above it: "eth" finds
    // Ethernet, but "ethernet" does not.
    EXPECT_TRUE(FindNodes(s.tree, SearchKind::AliasName, "ethernet", true).rows.empty());
    EXPECT_EQ(FindNodes(s.tree, SearchKind::AliasName, "Ethernet", true).rows.size(), 1u);
    EXPECT_EQ(names(FindNodes(s.tree, SearchKind::AliasName, "Root", true)),
              (std::vector<std::string>{"Root|||Domain"}));
    // Substring search on addresses; a device of several domains gives one row per domain.
    EXPECT_EQ(names(FindNodes(s.tree, SearchKind::IPAddress, "10.1.1.1", false)),
              (std::vector<std::string>{"A|10.1.1.1|Net10|Router/Switch", "C|10.1.1.10|Sub10|Hub/Repeater",
                                        "B|110.1.1.1|Net20|Unknown", "A|10.1.1.1|Corvane|Router/Switch",
                                        "A|10.1.1.1|Fav2|Router/Switch"}));
    EXPECT_EQ(FindNodes(s.tree, SearchKind::IPAddress, "10.1.1.1", true).rows.size(), 3u);
    // The text is used as typed: blanks are part of it.
    EXPECT_TRUE(FindNodes(s.tree, SearchKind::AliasName, " Net10", false).rows.empty());

    // Bad input is reported in the result and yields no rows. Blanks alone count as no string, and
    // an incomplete address is refused even for a substring search.
    struct Bad {
        SearchKind kind;
        std::string text;
        const char* message;
    };
    for (const Bad& b :
         {Bad{SearchKind::AliasName, "  ", kNoStringMessage}, Bad{SearchKind::ModuleName, "", kNoStringMessage},
          Bad{SearchKind::IPAddress, "224.0.0.1", kBadAddressMessage},
          Bad{SearchKind::IPAddress, "0.255.255.255", kBadAddressMessage},
          Bad{SearchKind::IPAddress, "10.1.1", kBadAddressMessage}}) {
        SCOPED_TRACE(b.text);
        const FindResult r = FindNodes(s.tree, b.kind, b.text, false);
        EXPECT_EQ(r.inputError, b.message);
        EXPECT_TRUE(r.rows.empty());
    }
    // These are the two ends of the accepted range: the first number of an address must lie
    // between 1 and 223.
    EXPECT_TRUE(IsValidIPAddress("1.0.0.0"));
    EXPECT_TRUE(IsValidIPAddress("223.255.255.255"));
    EXPECT_EQ(DomainName(s.tree, 999), "Unknown");
    EXPECT_EQ(FindStatusText(0), "Can not find object");
    EXPECT_EQ(FindStatusText(1), "Find 1 object");
    EXPECT_EQ(FindStatusText(5), "Find 5 objects");
}

TEST(Statistics, TreeCountsEachDeviceOnceInItsSubnet)
{
    SampleTree s;
    const TreeStatistics t = CountTree(s.tree);
    // A counts once (subnet, not company or favourites); C lies at level 4 and is not counted.
    EXPECT_EQ(t.Devices.Total, 2);
    EXPECT_EQ(t.Devices.Snmp, 1);
    EXPECT_EQ(t.Devices.General, 1);
    EXPECT_EQ(t.Devices.Roles[2], 1); // Router/Switch
    // The count includes Root and the top domains: Root 1, Ethernet 4, CompanyGroup 2, Favorite 4
    // and Topology 2 make 13.
    EXPECT_EQ(t.Domains, 13);
    EXPECT_EQ(t.Ethernet, 4);
    EXPECT_EQ(t.CompanyGroup, 2);
    EXPECT_EQ(t.Favorite, 4);
    const auto rows = t.Rows();
    // An assertion that ends the test, because the lines after it subscript the rows up to 11.
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[5].Name, "  SNMP Device");
    EXPECT_EQ(rows[8].Name, "      Router/Switch");
    EXPECT_EQ(rows[11].Name, "  General Device");
}

TEST(Statistics, DomainCountsDirectChildrenAndTopDomainsListTheirChildren)
{
    SampleTree s;
    const DomainStatistics net10 = CountDomain(s.tree, s.index("Net10"));
    EXPECT_FALSE(net10.TopLevel);
    EXPECT_EQ(net10.rows[0].Name, "Total Domain");
    EXPECT_EQ(net10.rows[0].Count, 1);
    EXPECT_EQ(net10.rows[1].Count, 1); // A only; C is one level deeper
    const DomainStatistics fav = CountDomain(s.tree, s.index("Favorite"));
    EXPECT_FALSE(fav.TopLevel);
    // Fav1 and Fav2 count, while the subdomain A below Fav1 lies one level deeper and does not.
    // Favorite is also not treated as a top-level domain here, unlike Ethernet below.
    EXPECT_EQ(fav.Domains, 2);

    // The new name has 15 characters. The row keeps it whole behind its indent, while the chart
    // label is cut to 12 characters and a tilde.
    s.tree[s.index("Net20")].Node->SetAliasName("Subnet-20-long!");
    const DomainStatistics eth = CountDomain(s.tree, s.index("Ethernet"));
    ASSERT_TRUE(eth.TopLevel);
    ASSERT_EQ(eth.rows.size(), 3u);
    EXPECT_EQ(eth.rows[0].Name, "Total Subdomain");
    EXPECT_EQ(eth.rows[0].Count, 2);
    EXPECT_EQ(eth.rows[1].Name, "  Net10");
    EXPECT_EQ(eth.rows[1].Count, 2);
    EXPECT_EQ(eth.rows[2].Name, "  Subnet-20-long!");
    ASSERT_EQ(eth.childPoints.size(), 2u);
    EXPECT_EQ(eth.childPoints[1].Label, "Subnet-20-lo~");
    EXPECT_EQ(eth.childPoints[1].Value, 1);
    EXPECT_EQ(CountDomain(s.tree, s.index("Topology")).rows[0].Name, "Total Topology");

    EXPECT_EQ(DomainStatisticsCaption(*s.tree[s.index("Topology")].Node), " Basic information of all topologys");
    EXPECT_EQ(DomainStatisticsCaption(*s.tree[s.index("Topo1")].Node), " Basic information of topology Topo1");
    EXPECT_EQ(DomainStatisticsCaption(*s.tree[s.index("Fav1")].Node), "Basic information of domain Fav1");
}
