#pragma once
// Rules of the domain tree and list panes that need only the node records: the tree is given as
// its nodes in index order (pre-order) with their levels (root 0). No widgets here.
#include <netmgr/core/data/CNode.h>
#include <netmgr/core/data/NodeTree.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace netmgr::ui {

using Tree = std::vector<TreeEntry>;

// Index of the parent of entry i (the nearest earlier entry one level up); -1 for a top entry.
int ParentIndex(const Tree& tree, int i);
// Index of the entry's level-2 domain (itself at level 2); -1 for the root and the top domains.
int Level2Index(const Tree& tree, int i);
// First entry (index order) whose record has that MapID; -1 when none.
int FindMapIndex(const Tree& tree, int mapID);
// First entry whose record has the same MapID, DeviceID and ParentMapID; -1 when none.
int FindNodeIndex(const Tree& tree, int mapID, int deviceID, int parentMapID);
// True when entry `inner` lies in the subtree below entry `outer`.
bool IsBelow(const Tree& tree, int inner, int outer);

// The duplicate check of drops and pastes: true when below `target` the tree already holds the
// same node (DeviceID and MapID) or a map node with the candidate's alias (letter case counting).
bool ExistsInDomain(const Tree& tree, const CNode& target, const CNode& candidate);

// False when `mapID` is the current domain's or one of its ancestors' with a MapID above 1:
// a domain may not be placed below itself.
bool IsNotAncestorOfCurrentDomain(const Tree& tree, int currentMapID, int mapID);

// Messages of the drops.
inline constexpr const char* kDomainToTopologyMessage = "Can not paste a domain to a topology";
inline constexpr const char* kDeviceToTopologyMessage =
    "Can not paste a device to a topology in tree view. Please paste it to topology view.";
inline constexpr const char* kTopologyToDomainMessage = "Can not paste a topology  to another domain";
inline constexpr const char* kListToTopologyMessage = "Can not paste to topology domain in tree view";
inline constexpr const char* kSameDomainMessage = "The source domain the same with destination domain";
inline constexpr const char* kIllegalPasteMessage = "Illegal Paste";
std::string DuplicateMessage(const CNode& node);

// Whether a node of the panes opens a topology window: a map past the favourites that is not the
// folder named "Topology".
bool IsTopologyNode(const CNode* n);

// The level-2 rule of drops into the Ethernet and CompanyGroup branches: the target and the
// dragged node must share their level-2 domain; a node at level 1 has none, so it never passes.
bool SameLevel2Domain(const Tree& tree, int target, int source);

enum class DropAction {
    Nothing,  // silently refused
    Message,  // refused with `message`
    ErrorBox, // refused with the "Error" box; the current MapIDs go back
    Copy,     // copy the source (with its subtree) below the target
};
struct DropVerdict {
    DropAction action = DropAction::Nothing;
    std::string message;
    // The drop moved the current MapIDs to the target's (a domain that passed the ancestor check).
    bool targetBecomesCurrent = false;
};
// A tree node dragged onto another node of the tree (source/target: entry indexes, -1 for none).
DropVerdict CheckTreeDrop(const Tree& tree, int source, int target);

// List rows dropped onto a domain: either a duplicate refuses the whole drop, or the entries are
// handled in order (added or skipped) until one stops the drop with a message.
enum class EntryAction { Add, Skip };
struct ListDropPlan {
    std::string duplicateMessage;          // set: nothing is added
    std::vector<EntryAction> entries;      // one per entry handled, in order
    DropAction stop = DropAction::Nothing; // Message or ErrorBox when an entry stopped the drop
    std::string stopMessage;
};
ListDropPlan PlanListDrop(const Tree& tree, int target, const std::vector<const CNode*>& entries);

// Case-insensitive comparison of ASCII letters (the class library's CompareText).
int CompareText(const std::string& a, const std::string& b);
// The cells of a list row: caption first, then the sub-items; a missing cell is empty text.
int CompareRowCells(const std::vector<std::string>& a, const std::vector<std::string>& b, int column, bool descending);

// ---- find ----
enum class SearchKind { AliasName, IPAddress, ModuleName };
std::optional<SearchKind> SearchKindFromText(const std::string& text);
inline constexpr const char* kNoStringMessage = "You should input strings.";
inline constexpr const char* kBadAddressMessage = "IP Address From 1.0.0.0 To 223.255.255.255";

// Dotted IPv4 text of four parts whose first part is below 224 and whose value is above 0.255.255.255.
bool IsValidIPAddress(const std::string& text);

// One result row: its texts and the identity of its node (never the node itself: the node may
// be deleted while the dialog is open).
struct FindRow {
    std::vector<std::string> Cells; // Name, IP Address, Domain, Role
    int MapID = 0;
    int ParentMapID = 0;
    int DeviceID = 0;
    int ImageIndex = 0;
};
struct FindResult {
    std::string inputError; // set: the search did not run
    std::vector<FindRow> rows;
};
FindResult FindNodes(const Tree& tree, SearchKind kind, const std::string& text, bool wholeWords);
// Alias of the first node with that MapID; "Unknown" when none.
std::string DomainName(const Tree& tree, int mapID);
// "Can not find object", "Find 1 object", "Find n objects".
std::string FindStatusText(std::size_t count);

// ---- statistics ----
inline constexpr int kRoleCount = 5;
// Role labels in counting and chart order.
extern const char* const RoleLabels[kRoleCount];
// Colours (0x00BBGGRR) of the role points and of the two device-type points.
extern const std::int32_t kRoleColors[kRoleCount];
inline constexpr std::int32_t kSnmpDeviceColor = 0xFF0000;
inline constexpr std::int32_t kGeneralDeviceColor = 0x00FFFF;

struct DeviceCounts {
    int Total = 0;
    int Snmp = 0;
    int General = 0;
    int Roles[kRoleCount] = {};
    void Add(const CNode& device);
};
struct StatRow {
    std::string Name;
    int Count = 0;
};
struct TreeStatistics {
    int Domains = 0, Ethernet = 0, CompanyGroup = 0, Favorite = 0;
    DeviceCounts Devices;
    std::vector<StatRow> Rows() const;
};
// Devices count once, in their subnet domain (MapType 1 at level 2); map nodes by MapType.
TreeStatistics CountTree(const Tree& tree);

struct ChartPoint {
    std::string Label;
    int Value = 0;
    std::int32_t Color = 0;
};
struct DomainStatistics {
    bool TopLevel = false; // a top domain other than "Favorite": one point per child
    std::vector<StatRow> rows;
    std::vector<ChartPoint> childPoints; // TopLevel only; colours left 0 for the caller
    int Domains = 0;
    DeviceCounts Devices;
};
DomainStatistics CountDomain(const Tree& tree, int index);
// A child's chart label: 12 characters and "~" when longer.
std::string ChartLabel(const std::string& alias);
std::string DomainStatisticsCaption(const CNode& node);
// The type and role points, colours from the table.
std::vector<ChartPoint> TypePoints(const DeviceCounts& counts);
std::vector<ChartPoint> RolePoints(const DeviceCounts& counts);

} // namespace netmgr::ui
