/*
 * Answers questions about the domain tree and the list pane from node records alone: where an
 * entry sits, whether a drop is allowed, which nodes a search finds, how rows sort and what the
 * statistics show. The walks lean on the tree being a pre-order list with levels, so a parent lies
 * before its children and a subtree is one unbroken run after its top entry. The index helpers
 * feed the drop checks, which return a verdict or a plan and leave the change to the caller.
 * Counting fills plain counters first, which are then turned into rows and chart points.
 */
#include "PaneLogic.h"

#include <netmgr/core/data/NetAddress.h>
#include <plat/Rtl.h>

#include <fmt/format.h>

#include <fstream>

namespace netmgr::ui {

namespace {

// Neither this nor levelOf checks its index, so callers must have tested the range first, and the
// entry's Node must be set.
const CNode& at(const Tree& tree, int i)
{
    return *tree[std::size_t(i)].Node;
}
int levelOf(const Tree& tree, int i)
{
    return tree[std::size_t(i)].Level;
}

// Shifts only the ASCII capitals and leaves other bytes alone, so the result doesn't depend on the
// locale.
std::string asciiLower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// Direct children of entry i, in index order.
std::vector<int> childrenOf(const Tree& tree, int i)
{
    std::vector<int> out;
    const int level = levelOf(tree, i);
    // The first entry at or above i's own level ends the subtree. Levels 0,1,2,3,2,1 with i = 1
    // give entries 2 and 4: entry 3 is a grandchild and entry 5 stops the loop.
    for (int j = i + 1; j < int(tree.size()) && levelOf(tree, j) > level; ++j)
        if (levelOf(tree, j) == level + 1)
            out.push_back(j);
    return out;
}

bool isMapNode(const CNode& n)
{
    return n.GetNodeKind() == MapNodeKind;
}

} // namespace

// Walks back to the nearest entry with a smaller level, passing over siblings and their subtrees.
// An index out of range gives -1, so the -1 of a failed lookup can be passed straight in, as
// IsNotAncestorOfCurrentDomain does.
int ParentIndex(const Tree& tree, int i)
{
    if (i < 0 || i >= int(tree.size()))
        return -1;
    const int level = levelOf(tree, i);
    for (int j = i - 1; j >= 0; --j)
        if (levelOf(tree, j) < level)
            return j;
    return -1;
}

int Level2Index(const Tree& tree, int i)
{
    if (i < 0 || i >= int(tree.size()) || levelOf(tree, i) < 2)
        return -1;
    // Climbs parent by parent, two steps from level 4. The result of ParentIndex isn't tested
    // here, so the tree has to begin with its root at level 0, or the climb could run off the
    // front.
    while (levelOf(tree, i) > 2)
        i = ParentIndex(tree, i);
    return i;
}

int FindMapIndex(const Tree& tree, int mapID)
{
    return netmgr::FindNodeIndex(
        int(tree.size()), [&](int i) { return tree[i].Node; }, SameMap(mapID));
}

int FindNodeIndex(const Tree& tree, int mapID, int deviceID, int parentMapID)
{
    return netmgr::FindNodeIndex(
        int(tree.size()), [&](int i) { return tree[i].Node; }, SameNode(mapID, deviceID, parentMapID));
}

bool IsBelow(const Tree& tree, int inner, int outer)
{
    if (inner <= outer || outer < 0 || inner >= int(tree.size()))
        return false;
    // An entry in between at outer's level or higher up means outer's subtree has already ended.
    // With levels 0,1,2,2,1, entry 3 is below entry 1, but entry 4 is not.
    for (int j = outer + 1; j <= inner; ++j)
        if (levelOf(tree, j) <= levelOf(tree, outer))
            return false;
    return true;
}

bool ExistsInDomain(const Tree& tree, const CNode& target, const CNode& candidate)
{
    // Picks the target's children by ParentMapID, not by position, so the whole tree is scanned
    // and only direct children count.
    for (const TreeEntry& e : tree) {
        const CNode& d = *e.Node;
        if (d.GetParentMapID() != target.GetMapID())
            continue;
        if (d.GetDeviceID() == candidate.GetDeviceID() && d.GetMapID() == candidate.GetMapID())
            return true;
        // Only the existing node has to be a map node here; a candidate device with the same alias
        // as a subdomain is a duplicate too.
        if (d.GetNodeKind() == MapNodeKind && d.GetAliasName() == candidate.GetAliasName())
            return true;
    }
    return false;
}

bool IsNotAncestorOfCurrentDomain(const Tree& tree, int currentMapID, int mapID)
{
    if (mapID == currentMapID)
        return false;
    // Starts at the parent because the domain itself was compared above. When currentMapID isn't
    // in the tree the index is -1, the loop doesn't run and the answer is true.
    for (int i = ParentIndex(tree, FindMapIndex(tree, currentMapID)); i >= 0; i = ParentIndex(tree, i)) {
        const int id = at(tree, i).GetMapID();
        if (id > RootMapID && id == mapID)
            return false;
    }
    return true;
}

bool IsTopologyNode(const CNode* n)
{
    return n && !n->IsDevice() && n->GetMapType() > FavoriteMapType && n->GetAliasName() != "Topology";
}

std::string DuplicateMessage(const CNode& node)
{
    return fmt::format("The {} {} had been in this domain already.", node.IsDevice() ? "device" : "domain",
                       node.GetAliasName());
}

bool SameLevel2Domain(const Tree& tree, int target, int source)
{
    const int a = Level2Index(tree, target);
    const int b = Level2Index(tree, source);
    // Compares MapIDs, not indexes, so two entries of one domain count as the same. The sign tests
    // must come first because at() can't take -1.
    return a >= 0 && b >= 0 && at(tree, a).GetMapID() == at(tree, b).GetMapID();
}

// The first check that applies decides. The verdict starts as Nothing, so the early returns refuse
// without a message; a node that is both a duplicate and outside the level-2 domain is reported as
// a duplicate.
DropVerdict CheckTreeDrop(const Tree& tree, int source, int target)
{
    DropVerdict v;
    const int n = int(tree.size());
    if (target < 0 || target >= n || source < 0 || source >= n)
        return v;
    const CNode& t = at(tree, target);
    const CNode& s = at(tree, source);
    if (t.IsDevice() || levelOf(tree, target) == 0 || target == source)
        return v;
    if (s.GetAliasName() == "Favorite" || levelOf(tree, source) == 0)
        return v;
    if (t.GetMapType() > FavoriteMapType) {
        v.action = DropAction::Message;
        v.message = s.IsDevice() ? kDeviceToTopologyMessage : kDomainToTopologyMessage;
        return v;
    }
    // Devices skip this block: only a domain could end up below itself.
    if (isMapNode(s)) {
        if (s.GetMapType() > FavoriteMapType) {
            v.action = DropAction::Message;
            v.message = kTopologyToDomainMessage;
            return v;
        }
        if (!IsNotAncestorOfCurrentDomain(tree, t.GetMapID(), s.GetMapID())) {
            v.action = DropAction::ErrorBox;
            v.message = kSameDomainMessage;
            return v;
        }
        // Set before the duplicate and level-2 checks, so a domain refused by one of those still
        // reports the target as current.
        v.targetBecomesCurrent = true;
    }
    if (ExistsInDomain(tree, t, s)) {
        v.action = DropAction::Message;
        v.message = DuplicateMessage(s);
        return v;
    }
    if (t.GetMapType() == EthernetMapType || t.GetMapType() == CompanyMapType) {
        // Finds the dragged node by its three ids instead of using source, so if they occur more
        // than once the first entry in the tree decides the level-2 domain.
        const int own = FindNodeIndex(tree, s.GetMapID(), s.GetDeviceID(), s.GetParentMapID());
        if (!SameLevel2Domain(tree, target, own)) {
            v.action = DropAction::Message;
            v.message = kIllegalPasteMessage;
            return v;
        }
    }
    v.action = DropAction::Copy;
    return v;
}

ListDropPlan PlanListDrop(const Tree& tree, int target, const std::vector<const CNode*>& entries)
{
    ListDropPlan plan;
    if (target < 0 || target >= int(tree.size()))
        return plan;
    const CNode& t = at(tree, target);
    // Runs over all entries before any is planned, so a duplicate in the last row still leaves the
    // plan empty. The message names the first duplicate in list order.
    for (const CNode* e : entries)
        if (ExistsInDomain(tree, t, *e)) {
            plan.duplicateMessage = DuplicateMessage(*e);
            return plan;
        }
    // Skipped entries are recorded too, so entries[k] belongs to row k. When the third row stops
    // the drop, the two actions before it stay in the plan and stop is set.
    for (const CNode* e : entries) {
        if (isMapNode(*e) && t.GetMapType() > FavoriteMapType) {
            plan.entries.push_back(EntryAction::Skip);
            continue;
        }
        if (!IsNotAncestorOfCurrentDomain(tree, t.GetMapID(), e->GetMapID())) {
            plan.stop = DropAction::ErrorBox;
            plan.stopMessage = kSameDomainMessage;
            return plan;
        }
        if (t.GetMapType() == EthernetMapType || t.GetMapType() == CompanyMapType) {
            const int own = FindNodeIndex(tree, e->GetMapID(), e->GetDeviceID(), e->GetParentMapID());
            if (!SameLevel2Domain(tree, target, own)) {
                plan.stop = DropAction::Message;
                plan.stopMessage = kIllegalPasteMessage;
                return plan;
            }
        }
        plan.entries.push_back(EntryAction::Add);
    }
    return plan;
}

// Compares bytes after lowering, so "_" sorts before letters: "Hub_1" against "hubA" gives -1. The
// result is cut to -1, 0 or 1, which CompareRowCells can negate without overflow.
int CompareText(const std::string& a, const std::string& b)
{
    const std::string la = asciiLower(a), lb = asciiLower(b);
    const int c = la.compare(lb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareRowCells(const std::vector<std::string>& a, const std::vector<std::string>& b, int column, bool descending)
{
    // Static because x and y may refer to it; a row too short for the column then sorts as if the
    // cell were blank.
    static const std::string empty;
    const std::string& x = column >= 0 && column < int(a.size()) ? a[std::size_t(column)] : empty;
    const std::string& y = column >= 0 && column < int(b.size()) ? b[std::size_t(column)] : empty;
    const int c = CompareText(x, y);
    return descending ? -c : c;
}

std::optional<SearchKind> SearchKindFromText(const std::string& text)
{
    if (text == "Alias Name")
        return SearchKind::AliasName;
    if (text == "IP Address")
        return SearchKind::IPAddress;
    if (text == "Module Name")
        return SearchKind::ModuleName;
    return std::nullopt;
}

bool IsValidIPAddress(const std::string& text)
{
    const auto address = ParseAddress(text);
    return address && (*address >> 24) < 224 && *address > 0x00FFFFFFu;
}

std::string DomainName(const Tree& tree, int mapID)
{
    const int i = FindMapIndex(tree, mapID);
    return i < 0 ? std::string("Unknown") : at(tree, i).GetAliasName();
}

FindResult FindNodes(const Tree& tree, SearchKind kind, const std::string& text, bool wholeWords)
{
    FindResult result;
    // Trim serves only this test. The search uses the text as typed, so blanks around it have to
    // match as well.
    if (kind == SearchKind::IPAddress ? !IsValidIPAddress(text) : plat::Trim(text).empty()) {
        result.inputError = kind == SearchKind::IPAddress ? kBadAddressMessage : kNoStringMessage;
        return result;
    }
    const std::string lowered = asciiLower(text);
    for (const TreeEntry& e : tree) {
        const CNode& n = *e.Node;
        const std::string value = kind == SearchKind::AliasName   ? n.GetAliasName()
                                  : kind == SearchKind::IPAddress ? n.GetIPAddress()
                                                                  : n.GetModuleName();
        const bool match = wholeWords ? value == text : asciiLower(value).find(lowered) != std::string::npos;
        if (!match)
            continue;
        FindRow row;
        row.MapID = n.GetMapID();
        row.ParentMapID = n.GetParentMapID();
        row.DeviceID = n.GetDeviceID();
        row.ImageIndex = n.GetImageIndex();
        if (n.IsDevice()) {
            row.Cells = {n.GetAliasName(), n.GetIPAddress(), DomainName(tree, n.GetParentMapID()),
                         n.GetDeviceType() == 1 ? n.GetRoleText() : std::string("Unknown")};
        } else {
            // A ParentMapID of -1 leaves the domain cell blank instead of looking it up.
            row.Cells = {n.GetAliasName(), "",
                         n.GetParentMapID() == -1 ? std::string() : DomainName(tree, n.GetParentMapID()), "Domain"};
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

std::string FindStatusText(std::size_t count)
{
    if (count == 0)
        return "Can not find object";
    if (count == 1)
        return "Find 1 object";
    return fmt::format("Find {} objects", count);
}

const char* const kRoleLabels[kRoleCount] = {"Application Server", "Session Service", "Router/Switch", "Bridge/Switch",
                                             "Hub/Repeater"};
// Index r picks the label, the counter and the colour together, so the tables must keep the same
// order. The lowest byte is red: 0xFF0000 is blue.
const std::int32_t kRoleColors[kRoleCount] = {0xFF0000, 0x0000FF, 0x008000, 0x00FFFF, 0xFFFFFF};

// Total can exceed Snmp plus General, since types other than 0 and 1 raise only Total. An SNMP
// device whose role text equals no label adds to no role.
void DeviceCounts::Add(const CNode& device)
{
    ++Total;
    if (device.GetDeviceType() == 1) {
        ++Snmp;
        const std::string role = device.GetRoleText();
        for (int r = 0; r < kRoleCount; ++r)
            if (role == kRoleLabels[r])
                ++Roles[r];
    } else if (device.GetDeviceType() == 0) {
        ++General;
    }
}

namespace {

void appendDeviceRows(std::vector<StatRow>& rows, const DeviceCounts& d)
{
    rows.push_back({"Total Device", d.Total});
    rows.push_back({"  SNMP Device", d.Snmp});
    for (int r = 0; r < kRoleCount; ++r)
        rows.push_back({std::string("      ") + kRoleLabels[r], d.Roles[r]});
    rows.push_back({"  General Device", d.General});
}

} // namespace

std::vector<StatRow> TreeStatistics::Rows() const
{
    std::vector<StatRow> rows{{"Domain", Domains},
                              {"Ethernet Domain", Ethernet},
                              {"CompanyGroup Domain", CompanyGroup},
                              {"Favorite Domain", Favorite}};
    appendDeviceRows(rows, Devices);
    return rows;
}

TreeStatistics CountTree(const Tree& tree)
{
    TreeStatistics s;
    for (int i = 0; i < int(tree.size()); ++i) {
        const CNode& n = at(tree, i);
        if (n.IsDevice()) {
            // Devices under other parents are left out, so a copy in a favourite domain doesn't
            // count again.
            const int p = ParentIndex(tree, i);
            if (p >= 0 && at(tree, p).GetMapType() == EthernetMapType && levelOf(tree, p) == 2)
                s.Devices.Add(n);
            continue;
        }
        // Counts map nodes of whatever type, so Domains can be larger than the three type counters
        // together.
        ++s.Domains;
        switch (n.GetMapType()) {
        case EthernetMapType: ++s.Ethernet; break;
        case CompanyMapType: ++s.CompanyGroup; break;
        case FavoriteMapType: ++s.Favorite; break;
        default: break;
        }
    }
    return s;
}

// The mark comes on top of the 12 characters: "ApplicationServer" becomes "ApplicationS~", while a
// name of exactly 12 stays whole.
std::string ChartLabel(const std::string& alias)
{
    return alias.size() > 12 ? alias.substr(0, 12) + "~" : alias;
}

DomainStatistics CountDomain(const Tree& tree, int index)
{
    DomainStatistics s;
    if (index < 0 || index >= int(tree.size()))
        return s;
    const CNode& node = at(tree, index);
    const std::vector<int> children = childrenOf(tree, index);
    // A top domain returns from this branch with Domains and Devices still 0; its figures are in
    // rows and childPoints. "Favorite" goes on to the device count below.
    if (levelOf(tree, index) == 1 && node.GetAliasName() != "Favorite") {
        s.TopLevel = true;
        s.rows.push_back(
            {node.GetMapType() == TopologyMapType ? "Total Topology" : "Total Subdomain", int(children.size())});
        for (int c : children) {
            const int members = int(childrenOf(tree, c).size());
            s.rows.push_back({"  " + at(tree, c).GetAliasName(), members});
            s.childPoints.push_back({ChartLabel(at(tree, c).GetAliasName()), members, 0});
        }
        return s;
    }
    // Direct children only; what lies deeper in a subdomain isn't counted.
    for (int c : children) {
        const CNode& child = at(tree, c);
        if (child.IsDevice())
            s.Devices.Add(child);
        else
            ++s.Domains;
    }
    s.rows.push_back({"Total Domain", s.Domains});
    appendDeviceRows(s.rows, s.Devices);
    return s;
}

std::string DomainStatisticsCaption(const CNode& node)
{
    // The folder has to be tested before the general topology case, which would match it too.
    if (node.GetMapType() == TopologyMapType && node.GetAliasName() == "Topology")
        return " Basic information of all topologys";
    if (node.GetMapType() == TopologyMapType)
        return " Basic information of topology " + node.GetAliasName();
    return "Basic information of domain " + node.GetAliasName();
}

std::vector<ChartPoint> TypePoints(const DeviceCounts& counts)
{
    return {{" SNMP Device", counts.Snmp, kSnmpDeviceColor}, {" General Device", counts.General, kGeneralDeviceColor}};
}

std::vector<ChartPoint> RolePoints(const DeviceCounts& counts)
{
    // Roles with a count of 0 keep their point, so the chart has the same order and colours for
    // each domain.
    std::vector<ChartPoint> points;
    for (int r = 0; r < kRoleCount; ++r)
        points.push_back({kRoleLabels[r], counts.Roles[r], kRoleColors[r]});
    return points;
}

} // namespace netmgr::ui
