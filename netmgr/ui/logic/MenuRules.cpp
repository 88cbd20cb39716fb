/*
 * Decides which of the main window's menu items and tool buttons are shown and enabled. A Rules
 * object is made for one computation: it lays down a base state, applies what depends on the panes
 * alone, then refines the result for one node, either the given one or the tree's selection. Each
 * step writes into the same state and the last write wins, so the order of the calls carries
 * meaning. Shown and Enabled are separate: enabling a hidden item does not bring it back. Names
 * are checked against one sorted list, so a misspelt item throws instead of being ignored.
 */
#include "MenuRules.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>

namespace netmgr::ui {

namespace {

// An item must be listed here, or among the drawing buttons, before a rule may name it. The order
// is free, since MenuItemNames sorts its copy.
const char* const kRuleItems[] = {
    // menus and menu items
    "A2",
    "AddDevice1",
    "AddDevice2",
    "AddModify1",
    "AddSubDomain1",
    "AddSubDomain2",
    "AddTopology1",
    "BasicInfomation1",
    "BasicInformation1",
    "BootTp1",
    "Bridge1",
    "BringToFront1",
    "Color1",
    "Copy1",
    "Copy2",
    "Copy3",
    "Copy4",
    "Delete1",
    "Delete4",
    "EditDevice1",
    "EditDomain1",
    "Excute1",
    "Layer3Utilities1",
    "ListView1",
    "ListView2",
    "ListView3",
    "MIBBrowser1",
    "MIBBrowser2",
    "MIBTool1",
    "MIBs1",
    "MIBsTool1",
    "MapNode1",
    "Messages3",
    "Modify1",
    "NodeInfo1",
    "PING1",
    "Paste1",
    "Paste2",
    "Rename1",
    "Rename2",
    "SNMPV3DEMO1",
    "SendToBack1",
    "SnmpConfiguration1",
    "TFTP1",
    "Topology1",
    "Topology2",
    "TopologyView1",
    "TrafficStatistics1",
    "TrapMailSMTPSetting1",
    "TrapMailSetting1",
    "TrapMessage1",
    "TreeView2",
    "VLANMgmtCtrl1",
    "Vadra1",
    // tool buttons and the drawing tool bar
    "ToolButtonAddDevice",
    "ToolButtonAddDomain",
    "ToolButtonRepolling",
    "TopoToolButton",
    "UpToolButton",
    "PublicToolBar",
};

// Meant for a single Run: state_ gathers the results and is not emptied between runs. The facts
// are held by reference and must outlive the object.
class Rules {
public:
    explicit Rules(const MenuFacts& f) : f_(f) {}

    MenuState Run();

private:
    // Touches the Enabled flag alone and creates the item's entry if there is none; Show does the
    // same for Shown. An item that no rule names gets no entry.
    void Enable(std::initializer_list<const char*> names, bool on = true)
    {
        for (const char* n : names)
            Slot(n).Enabled = on;
    }
    void Disable(std::initializer_list<const char*> names) { Enable(names, false); }
    void Show(std::initializer_list<const char*> names, bool on = true)
    {
        for (const char* n : names)
            Slot(n).Shown = on;
    }
    void Hide(std::initializer_list<const char*> names) { Show(names, false); }
    ItemState& Slot(const std::string& name)
    {
        // The binary search needs the list sorted by the same string order, which MenuItemNames
        // provides. The test comes before state_[name], so an unknown name leaves no entry behind.
        const auto& known = MenuItemNames();
        if (!std::binary_search(known.begin(), known.end(), name))
            throw std::logic_error("menu rules: unknown item " + name);
        return state_[name];
    }

    void Reset();
    void PrintAndFixedItems();
    void GivenNode(const CNode& n);
    void TreeSelection(const CNode& n);
    // With false, PublicToolBar keeps the state it had and only the buttons are enabled.
    void EnableDrawingButtons(bool withPublicToolBar)
    {
        if (withPublicToolBar)
            Enable({"PublicToolBar"});
        for (const char* name : kDrawingButtonNames)
            Slot(name).Enabled = true;
    }
    void ClipboardRule()
    {
        // A single domain among the copied nodes is enough to block pasting, even if the rest are
        // devices. Null entries are skipped.
        for (const CNode* n : f_.Clipboard)
            if (n && n->GetNodeKind() == MapNodeKind) {
                Disable({"Paste1", "Paste2"});
                break;
            }
    }
    // Drawing order belongs to the topology pane; pasting needs something on the clipboard.
    void PaneAndClipboardRules()
    {
        // PrintAndFixedItems hides the same three items by SelectionPane, while this looks at
        // ActivePane. For a node they therefore stay shown only when both name the topology pane.
        if (f_.ActivePane != TopologyPaneCode)
            Hide({"Color1", "SendToBack1", "BringToFront1"});
        if (f_.Clipboard.empty())
            Disable({"Paste1", "Paste2"});
    }
    // The root can be neither copied, pasted into, deleted nor renamed, and nothing is added to it
    // directly. Menu items are mostly hidden, while tool buttons are only disabled.
    void RootRule()
    {
        Hide({"BasicInfomation1", "Copy1", "Paste1", "Delete1", "AddDevice1", "AddSubDomain1"});
        Disable({"EditDomain1", "ToolButtonAddDevice", "ToolButtonAddDomain", "UpToolButton"});
        Hide({"MapNode1"});
        Disable({"ToolButtonRepolling"});
        Hide({"Rename1"});
    }
    void RenameRules(const MenuSelection& s)
    {
        // Levels 0 and 1 cannot be renamed at all; at level 2 only the Ethernet and Company map
        // types are barred. This runs after the alias rules, so it also hides a Rename1 that
        // TreeSelection has shown.
        if (s.Level < 2) {
            Disable({"Rename1", "Rename2"});
            Hide({"Rename1"});
        }
        if (s.Level == 2 && (s.Node->GetMapType() == EthernetMapType || s.Node->GetMapType() == CompanyMapType))
            Disable({"Rename1", "Rename2"});
    }
    void RepollRule(const MenuSelection& s)
    {
        // Called for a node with children: polling again needs a device directly below it, and
        // subdomains alone do not count. It can undo an earlier step: for a root with a device
        // child, RootRule disables ToolButtonRepolling and this enables it again, while MapNode1
        // becomes enabled but stays hidden.
        Disable({"ToolButtonRepolling", "MapNode1"});
        if (s.HasDeviceChild)
            Enable({"ToolButtonRepolling", "MapNode1"});
    }
    bool ManySelected() const { return f_.ListPaneExists && f_.ListSelectionCount > 1; }
    // Returns null both without a selection and for a selection without a record, so callers may
    // use Node after one test.
    const MenuSelection* Selected() const { return f_.Selection && f_.Selection->Node ? &*f_.Selection : nullptr; }

    const MenuFacts& f_;
    MenuState state_;
};

MenuState Rules::Run()
{
    Reset();
    PrintAndFixedItems();
    const CNode* n = f_.Given;
    // With the flag set, the tree's selection takes the place of the given node; if there is none,
    // the given node is still judged, by the TreeSelection rules.
    if (f_.FromView && Selected())
        n = Selected()->Node;
    if (!n)
        return state_; // nothing to look at: the reset steps only
    if (f_.FromView)
        TreeSelection(*n);
    else
        GivenNode(*n);
    // Whatever is selected, a topology can be added.
    Enable({"TopoToolButton", "AddTopology1", "Topology2"});
    return state_;
}

// An item without a value keeps the state it has on screen, so what an earlier selection disabled
// would stay disabled. The base state is therefore written out in full before the rules take
// things away.
void Rules::Reset()
{
    Show({"BasicInfomation1"});
    Enable({"MIBs1",
            "AddSubDomain1",
            "ToolButtonAddDomain",
            "ToolButtonRepolling",
            "MapNode1",
            "AddDevice1",
            "ToolButtonAddDevice",
            "Copy1",
            "Paste1",
            "Delete1",
            "EditDomain1",
            "EditDevice1",
            "AddSubDomain2",
            "AddDevice2",
            "Copy4",
            "Paste2",
            "Delete4",
            "Excute1",
            "MIBsTool1",
            "MIBTool1",
            "MIBBrowser2",
            "MIBBrowser1"});
    Hide({"TopologyView1"});
    Show({"AddSubDomain1", "AddDevice1", "Excute1", "MIBsTool1", "NodeInfo1", "BasicInformation1", "AddModify1",
          "Color1", "SendToBack1", "BringToFront1"});
    Enable({"UpToolButton", "ToolButtonRepolling", "TopoToolButton", "Topology2", "ListView1", "ListView3"});
    Show({"Rename1", "Rename2", "MapNode1"});
    Enable({"Rename1", "Rename2", "BasicInfomation1"});
    Show({"AddDevice1", "AddSubDomain1"});
    Enable({"Modify1", "ListView2", "TreeView2", "Topology1", "Messages3", "TrapMessage1"});
}

void Rules::PrintAndFixedItems()
{
    if (!f_.ListPaneExists)
        Disable({"ListView2"});
    if (f_.TreePaneHidden)
        Disable({"TreeView2"});
    if (f_.ListPaneActive)
        Disable({"Topology1"});
    if (f_.PagesHidden)
        Disable({"Messages3", "TrapMessage1"});
    // Disabled whatever the facts are; the base state does not mention these.
    Disable({"Layer3Utilities1", "SnmpConfiguration1", "SNMPV3DEMO1", "Bridge1", "VLANMgmtCtrl1", "TrafficStatistics1",
             "Vadra1", "TFTP1", "BootTp1", "PING1", "A2", "TrapMailSMTPSetting1", "TrapMailSetting1"});
    if (f_.SelectionPane == TopologyPaneCode) {
        Hide({"Copy2", "Copy3"});
    } else {
        Show({"Copy2", "Copy3"});
        Hide({"Color1", "SendToBack1", "BringToFront1"});
    }
}

// The given node (the flag clear).
void Rules::GivenNode(const CNode& n)
{
    const std::string alias = n.GetAliasName();
    if (n.IsDevice()) {
        Disable({"EditDomain1", "ToolButtonAddDomain", "ToolButtonRepolling"});
        if (n.GetDeviceType() != 1)
            Disable({"MIBs1", "Excute1", "MIBBrowser1", "MIBBrowser2"});
        Disable({"ToolButtonAddDevice"});
    } else {
        Disable({"MIBBrowser2", "EditDevice1", "MIBs1", "Excute1"});
    }
    // Relies on the numeric order of the map types: a new type numbered above FavoriteMapType
    // would be treated as a topology here and in TreeSelection.
    if (n.GetMapType() > FavoriteMapType) {
        Hide({"AddSubDomain1", "AddDevice1"});
        Disable({"EditDomain1", "ToolButtonAddDevice", "ToolButtonAddDomain", "Copy1", "Paste1"});
        Enable({"Topology2"});
        // The node with the alias "Topology" is where topologies are added and has its own rules;
        // other nodes of these types are treated as the drawings themselves.
        if (alias == "Topology") {
            Show({"AddTopology1"});
            Enable({"TopoToolButton", "Topology2"});
            Disable({"ToolButtonRepolling"});
            Hide({"AddSubDomain1", "AddDevice1"});
            Disable({"Rename1", "Rename2"});
        } else {
            Hide({"AddTopology1"});
            Disable({"TopoToolButton", "Topology2"});
        }
    } else {
        Hide({"TopologyView1", "AddTopology1"});
        Disable({"Topology2", "TopoToolButton"});
    }
    if (alias == "Root")
        RootRule();
    else
        Show({"BasicInfomation1", "Copy1", "Paste1", "Delete1", "MapNode1"});
    if (alias == "CompanyGroup")
        Disable({"Paste1", "Paste2"});
    // A parent MapID of 3 blocks pasting and one of 4 does not; "Favorite" is exempt although it
    // may sit under such a parent.
    if (n.GetParentMapID() < 4 && alias != "Favorite")
        Disable({"Paste2", "Paste1"});
    if (alias == "Favorite") {
        Hide({"Copy1"});
        Disable({"Copy4"});
    }
    if (alias == "Ethernet")
        Disable({"Paste2", "Paste1"});
    if (n.GetMapType() == CompanyMapType) {
        Disable({"MIBs1"});
        if (n.GetParentMapID() == CompanyGroupMapID)
            Disable({"Paste1", "Paste2"});
    }
    // These commands work on one record, so two or more chosen rows take them away; a single row
    // leaves them. TreeSelection makes the same test on ActivePane instead.
    if (f_.SelectionPane == ListPaneCode && ManySelected()) {
        Hide({"Excute1", "MIBsTool1", "NodeInfo1", "BasicInformation1", "AddModify1"});
        Disable({"Modify1", "MIBBrowser2", "MIBBrowser1"});
    }
    if (n.GetMapType() == TopologyMapType && alias != "Topology") {
        EnableDrawingButtons(true);
        Disable({"ListView1", "ListView3"});
        Hide({"AddDevice1", "AddSubDomain1"});
    }
    // A device shown inside a topology.
    if (n.GetDeviceType() == 1 && f_.Selection && f_.Selection->Parent) {
        const CNode* parent = f_.Selection->Parent;
        if (parent->GetMapType() == TopologyMapType && parent->GetAliasName() != "Topology") {
            EnableDrawingButtons(false);
            Disable({"ListView1", "ListView3"});
        }
    }
    PaneAndClipboardRules();
    if (alias == "Topology") {
        Hide({"AddSubDomain1", "AddDevice1"});
        Disable({"AddSubDomain2", "AddDevice2", "ToolButtonAddDomain", "ToolButtonAddDevice"});
        ClipboardRule();
    }
    // In this method the given node and the tree's selection can be two different records. The
    // rules above judged the given one; those below judge the selected one and have the last word.
    if (const MenuSelection* s = Selected()) {
        RenameRules(*s);
        // For a node without children, level 0 loses copying and deleting, and level 1 loses
        // deleting only. A node with children gets just the repolling rule.
        if (!s->HasChildren) {
            Disable({"ToolButtonRepolling", "MapNode1"});
            if (s->Node->GetNodeKind() == MapNodeKind)
                Disable({"BasicInfomation1"});
            if (s->Level == 0)
                Disable({"Copy1", "Copy4"});
            if (s->Level < 2)
                Disable({"Delete1", "Delete4"});
            if (s->Node->GetAliasName() == "Favorite")
                Disable({"Copy1", "Copy4"});
        } else {
            RepollRule(*s);
        }
    }
}

// The tree pane's selection, or the given node without one (the flag set).
void Rules::TreeSelection(const CNode& n)
{
    const std::string alias = n.GetAliasName();
    if (n.GetMapType() > FavoriteMapType) {
        Hide({"AddSubDomain1", "AddDevice1"});
        Disable(
            {"EditDomain1", "ToolButtonAddDevice", "ToolButtonAddDomain", "ToolButtonRepolling", "Copy1", "Paste1"});
        Enable({"Topology2"});
        if (alias == "Topology") {
            Show({"AddTopology1"});
            Enable({"TopoToolButton", "Topology2"});
            Disable({"ToolButtonRepolling"});
            Hide({"Rename1"});
            Disable({"Rename2"});
            Hide({"AddSubDomain1", "AddDevice1"});
            Disable({"AddSubDomain2", "AddDevice2", "EditDomain1"});
        } else {
            Show({"Rename1"});
            Hide({"AddTopology1"});
            Disable({"TopoToolButton", "Topology2"});
        }
    } else {
        Hide({"TopologyView1", "AddTopology1"});
        Disable({"TopoToolButton", "Topology2"});
    }
    if (alias == "Root")
        RootRule();
    else
        Show({"BasicInfomation1", "Copy1", "Paste1", "Delete1", "AddDevice1", "AddSubDomain1", "MapNode1"});
    if (n.GetMapID() == EthernetMapID || n.GetMapID() == CompanyGroupMapID)
        Disable({"Copy1", "Copy4"});
    if (alias == "CompanyGroup" || alias == "Ethernet")
        Disable({"Paste1", "Paste2"});
    if (n.GetParentMapID() < 4 && alias != "Favorite")
        Disable({"Paste2", "Paste1"});
    if (alias == "Favorite")
        Disable({"Copy1"});
    if (f_.ActivePane == ListPaneCode && ManySelected()) {
        Hide({"AddModify1", "Excute1", "MIBsTool1", "NodeInfo1", "BasicInformation1"});
        Disable({"Modify1"});
    }
    PaneAndClipboardRules();
    if (alias == "Topology") {
        Hide({"AddSubDomain1", "AddDevice1"});
        Disable({"AddSubDomain2", "AddDevice2", "EditDomain1"});
        Hide({"Copy1"});
        Disable({"Copy4"});
        ClipboardRule();
    }
    // A topology opened for drawing: its buttons come on, and adding domains or devices and
    // switching the list's view go off.
    if (n.GetMapType() == TopologyMapType && alias != "Topology") {
        EnableDrawingButtons(true);
        Hide({"AddSubDomain1", "AddDevice1"});
        Disable(
            {"AddSubDomain2", "AddDevice2", "ToolButtonAddDomain", "ToolButtonAddDevice", "ListView3", "ListView1"});
    }
    const MenuSelection* s = Selected();
    if (s) {
        RenameRules(*s);
        if (!s->HasChildren) {
            if (s->Node->GetNodeKind() == MapNodeKind)
                Disable({"BasicInfomation1"});
            Disable({"ToolButtonRepolling", "MapNode1"});
            // Copying is barred for levels 0 and 1 alike here, where GivenNode bars it for level 0
            // only.
            if (s->Level < 2)
                Disable({"Copy1", "Copy4", "Delete1", "Delete4"});
        } else {
            RepollRule(*s);
        }
    }
    // Applies to devices and domains alike and comes after the node rules, so nothing before it
    // can leave these three enabled.
    Disable({"EditDevice1", "MIBs1", "MIBBrowser2"});
    // Without a tree selection this rule has nothing to look at.
    if (f_.ActivePane == ListPaneCode && f_.ListPaneExists && f_.ListSelectionCount == 0 && s) {
        // For a device both edit commands end up disabled, as EditDevice1 is already off.
        if (s->Node->IsDevice())
            Disable({"EditDomain1"});
        else
            Disable({"EditDevice1"});
    }
}

} // namespace

// Built once, on the first call, and shared afterwards. Both tables go into one sorted list, which
// Slot depends on for its search.
const std::vector<std::string>& MenuItemNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v(std::begin(kRuleItems), std::end(kRuleItems));
        v.insert(v.end(), std::begin(kDrawingButtonNames), std::end(kDrawingButtonNames));
        std::sort(v.begin(), v.end());
        return v;
    }();
    return names;
}

// A new Rules object for each call means that nothing carries over from one selection to the next;
// the result depends on the facts alone.
MenuState ComputeMenuState(const MenuFacts& facts)
{
    return Rules(facts).Run();
}

} // namespace netmgr::ui
