// The menu rules without a window: facts of a selection in, the items' states out.
#include <netmgr/ui/logic/MenuRules.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace netmgr;
using namespace netmgr::ui;

namespace {

// The network of the main window's tests: Root with Ethernet (two subnets and the user domain
// "Lab"), CompanyGroup (companies Alpha and Zeta), an empty Favorite, and Topology with one map.
// Devices: core-switch (SNMP), printer (other), edge (SNMP).
class Network {
public:
    struct Entry {
        CNode* node;
        int level;
        int parent; // index, -1 at the top
    };

    Network()
    {
        const int root = map(-1, "Root", RootMapID, RootMapType, -1);
        const int ethernet = map(root, "Ethernet", EthernetMapID, EthernetMapType, RootMapID);
        const int subnet = map(ethernet, "10.0.0.0", 6, EthernetMapType, EthernetMapID);
        device(subnet, "core-switch", 1, 1);
        device(subnet, "printer", 2, 0);
        const int other = map(ethernet, "192.168.5.0", 7, EthernetMapType, EthernetMapID);
        device(other, "edge", 3, 1);
        const int lab = map(ethernet, "Lab", 10, FavoriteMapType, EthernetMapID);
        device(lab, "edge", 3, 1);
        const int companies = map(root, "CompanyGroup", CompanyGroupMapID, CompanyMapType, RootMapID);
        const int alpha = map(companies, "Alpha", 8, CompanyMapType, CompanyGroupMapID);
        device(alpha, "printer", 2, 0);
        device(alpha, "edge", 3, 1);
        const int zeta = map(companies, "Zeta", 9, CompanyMapType, CompanyGroupMapID);
        device(zeta, "core-switch", 1, 1);
        map(root, "Favorite", FavoriteMapID, FavoriteMapType, RootMapID);
        const int topology = map(root, "Topology", TopologyMapID, TopologyMapType, RootMapID);
        map(topology, "Floor map", 11, TopologyMapType, TopologyMapID);
    }

    int index(const std::string& alias) const
    {
        for (int i = 0; i < int(entries_.size()); ++i)
            if (entries_[i].node->GetAliasName() == alias)
                return i;
        ADD_FAILURE() << "no node " << alias;
        return 0;
    }
    CNode* record(const std::string& alias) const { return entries_[index(alias)].node; }

    // What the main window sees of a tree selection.
    MenuSelection selection(int i) const
    {
        MenuSelection s;
        s.Node = entries_[i].node;
        s.Level = entries_[i].level;
        for (const Entry& e : entries_)
            if (&e - entries_.data() > i && e.parent == i) {
                s.HasChildren = true;
                s.HasDeviceChild = s.HasDeviceChild || e.node->IsDevice();
            }
        if (entries_[i].parent >= 0)
            s.Parent = entries_[entries_[i].parent].node;
        return s;
    }

    // A click in the tree on a node: flag clear, tree pane active, list pane open with at most one
    // item selected, clipboard empty.
    MenuFacts treeClick(const std::string& alias) const
    {
        MenuFacts f;
        f.Given = record(alias);
        f.Selection = selection(index(alias));
        f.ListPaneExists = true;
        f.ListSelectionCount = 0;
        return f;
    }

private:
    int map(int parent, const std::string& alias, int mapID, int mapType, int parentMapID)
    {
        CNode& n = add(parent);
        n.SetAliasName(alias);
        n.SetMapID(mapID);
        n.SetParentMapID(parentMapID);
        n.SetMapType(mapType);
        n.SetDeviceID(-1);
        n.SetNodeKind(MapNodeKind);
        return int(entries_.size()) - 1;
    }
    void device(int parent, const std::string& alias, int deviceID, int type)
    {
        CNode& n = add(parent);
        n.SetAliasName(alias);
        n.SetMapID(-1);
        n.SetDeviceID(deviceID);
        n.SetParentMapID(entries_[parent].node->GetMapID());
        n.SetDeviceType(type);
        n.SetNodeKind(DeviceNodeKind);
    }
    CNode& add(int parent)
    {
        nodes_.push_back(std::make_unique<CNode>());
        entries_.push_back({nodes_.back().get(), parent < 0 ? 0 : entries_[parent].level + 1, parent});
        return *nodes_.back();
    }
    std::vector<std::unique_ptr<CNode>> nodes_;
    std::vector<Entry> entries_;
};

// The state of an item after the rules ran over items that were shown and enabled before.
std::string StateOf(const MenuState& state, const std::string& item)
{
    auto it = state.find(item);
    if (it == state.end())
        return "-";
    if (!it->second.Shown.value_or(true))
        return "hidden";
    return it->second.Enabled.value_or(true) ? "on" : "off";
}

struct MenuRow {
    const char* item;
    const char* cells[11];
};

// on/off = enabled state of a shown item, hidden = not shown, "-" = not touched.
const char* const kMenuColumns[11] = {"Root", "Ethernet", "10.0.0.0",  "CompanyGroup", "Zeta",   "Favorite",
                                      "Lab",  "Topology", "Floor map", "core-switch",  "printer"};
const MenuRow kMenuTable[] = {
    {"UpToolButton", {"off", "on", "on", "on", "on", "on", "on", "on", "on", "on", "on"}},
    {"ToolButtonRepolling", {"off", "off", "on", "off", "on", "off", "on", "off", "off", "off", "off"}},
    {"ToolButtonAddDomain", {"off", "on", "on", "on", "on", "on", "on", "off", "off", "off", "off"}},
    {"ToolButtonAddDevice", {"off", "on", "on", "on", "on", "on", "on", "off", "off", "off", "off"}},
    {"TopoToolButton", {"on", "on", "on", "on", "on", "on", "on", "on", "on", "on", "on"}},
    {"EditDevice1", {"off", "off", "off", "off", "off", "off", "off", "off", "off", "on", "on"}},
    {"EditDomain1", {"off", "on", "on", "on", "on", "on", "on", "off", "off", "off", "off"}},
    {"MIBs1", {"off", "off", "off", "off", "off", "off", "off", "off", "off", "on", "off"}},
    {"BasicInfomation1", {"hidden", "on", "on", "on", "on", "off", "on", "on", "off", "on", "on"}},
    {"AddDevice1", {"hidden", "on", "on", "on", "on", "on", "on", "hidden", "hidden", "on", "on"}},
    {"AddSubDomain1", {"hidden", "on", "on", "on", "on", "on", "on", "hidden", "hidden", "on", "on"}},
    {"AddTopology1",
     {"hidden", "hidden", "hidden", "hidden", "hidden", "hidden", "hidden", "on", "hidden", "hidden", "hidden"}},
    {"Copy1", {"hidden", "on", "on", "on", "on", "hidden", "on", "off", "off", "on", "on"}},
    {"Delete1", {"hidden", "on", "on", "on", "on", "off", "on", "on", "on", "on", "on"}},
    {"Rename1", {"hidden", "hidden", "off", "hidden", "off", "hidden", "on", "hidden", "on", "on", "on"}},
    {"MapNode1", {"hidden", "off", "on", "off", "on", "off", "on", "off", "off", "off", "off"}},
    {"Excute1", {"off", "off", "off", "off", "off", "off", "off", "off", "off", "on", "off"}},
    {"ListView3", {"on", "on", "on", "on", "on", "on", "on", "on", "off", "on", "on"}},
    {"PublicToolBar", {"-", "-", "-", "-", "-", "-", "-", "-", "on", "-", "-"}},
};

} // namespace

TEST(MenuRules, StateTableForATreeClickOnEachNodeKind)
{
    Network net;
    for (int column = 0; column < 11; ++column) {
        const MenuState state = ComputeMenuState(net.treeClick(kMenuColumns[column]));
        for (const MenuRow& row : kMenuTable)
            EXPECT_EQ(StateOf(state, row.item), row.cells[column]) << row.item << " on " << kMenuColumns[column];
        // Items that are always off, and both "New Topology" commands that are always on.
        for (const char* off : {"Vadra1", "TFTP1", "BootTp1", "PING1", "A2", "Bridge1", "VLANMgmtCtrl1",
                                "TrafficStatistics1", "Layer3Utilities1", "SnmpConfiguration1", "SNMPV3DEMO1",
                                "TrapMailSMTPSetting1", "TrapMailSetting1", "Paste1", "Paste2"})
            EXPECT_EQ(state.at(off).Enabled, false) << off << " on " << kMenuColumns[column];
        EXPECT_EQ(state.at("Topology2").Enabled, true);
    }
}

TEST(MenuRules, ListItemsAndTheFlag)
{
    Network net;
    // A click on a device of the list: the menus are updated for its domain with the flag clear,
    // while the tree shows the device selected.
    MenuFacts item;
    item.Given = net.record("10.0.0.0");
    item.Selection = net.selection(net.index("core-switch"));
    item.ActivePane = TreePaneCode;
    item.SelectionPane = ListPaneCode;
    item.ListPaneExists = true;
    item.ListSelectionCount = 1;
    MenuState state = ComputeMenuState(item);
    EXPECT_EQ(StateOf(state, "Excute1"), "off") << "the rules look at the domain, not the device";
    EXPECT_EQ(StateOf(state, "EditDevice1"), "off");
    // The same facts with the flag set look at the tree's selection.
    item.FromView = true;
    EXPECT_EQ(StateOf(ComputeMenuState(item), "Excute1"), "on");

    // Several items chosen: the single-device items go.
    item.FromView = false;
    item.ListSelectionCount = 2;
    state = ComputeMenuState(item);
    for (const char* hidden : {"Excute1", "MIBsTool1", "NodeInfo1", "BasicInformation1", "AddModify1"})
        EXPECT_EQ(StateOf(state, hidden), "hidden") << hidden;
    EXPECT_EQ(StateOf(state, "Modify1"), "off");
    item.FromView = true;
    item.ActivePane = ListPaneCode;
    EXPECT_EQ(StateOf(ComputeMenuState(item), "AddModify1"), "hidden");

    // Empty space of the list clicked (flag set, nothing chosen): the domain's rules, and with the
    // list pane active the device commands are off.
    MenuFacts empty;
    empty.Given = net.record("10.0.0.0");
    empty.FromView = true;
    empty.Selection = net.selection(net.index("10.0.0.0"));
    empty.ActivePane = empty.SelectionPane = ListPaneCode;
    empty.ListPaneExists = true;
    state = ComputeMenuState(empty);
    EXPECT_EQ(StateOf(state, "EditDevice1"), "off");
    EXPECT_EQ(StateOf(state, "EditDomain1"), "on");
}

TEST(MenuRules, PanesClipboardAndNothingToLookAt)
{
    Network net;
    MenuFacts f = net.treeClick("Ethernet");
    f.TreePaneHidden = true;
    f.PagesHidden = true;
    f.ListPaneActive = true;
    MenuState state = ComputeMenuState(f);
    for (const char* off : {"TreeView2", "Messages3", "TrapMessage1", "Topology1"})
        EXPECT_EQ(StateOf(state, off), "off") << off;
    f.ListPaneExists = false;
    EXPECT_EQ(StateOf(ComputeMenuState(f), "ListView2"), "off");

    // A domain on the clipboard: no paste on Topology; a device alone leaves the rule alone.
    f = net.treeClick("Topology");
    f.Clipboard = {net.record("core-switch"), net.record("Lab")};
    EXPECT_EQ(StateOf(ComputeMenuState(f), "Paste1"), "off");

    // With the flag set and neither a selection nor a node only the reset steps run.
    MenuFacts none;
    none.FromView = true;
    none.Clipboard = {net.record("Lab")};
    state = ComputeMenuState(none);
    EXPECT_EQ(StateOf(state, "Paste1"), "on");
    EXPECT_EQ(StateOf(state, "A2"), "off");
    EXPECT_EQ(StateOf(state, "AddTopology1"), "-") << "the last step does not run";

    // Every item the rules set has a name the window must provide.
    for (const MenuRow& row : kMenuTable)
        EXPECT_TRUE(std::binary_search(MenuItemNames().begin(), MenuItemNames().end(), row.item)) << row.item;
}
