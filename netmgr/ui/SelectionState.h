#pragma once
// What the user has chosen in the network manager's main window: the current record and domain,
// the pane the user works in, and the counters and sort order the tree and list panes share. The
// main window owns one and hands it to the panes, which read and write it.
namespace plat {
class TreeNode;
}

namespace netmgr {

class CNode;

struct SelectionState {
    // The record the commands act on (a device, a domain or a topology); null when none is chosen.
    CNode* CurrentNode = nullptr;
    // MapID of the domain or topology last chosen (a device leaves it as it was).
    int CurrentMapID = 0;
    // The tree node of the domain the user works in (never a device's node); null when none.
    plat::TreeNode* CurrentDomainNode = nullptr;
    // Set while the list pane shows a domain with none of its rows chosen.
    bool NoItemChosen = true;
    // The pane last clicked and the pane the selection came from (PaneCode: 1 tree, 2 list,
    // 3 topology; 0 before any).
    int ActivePane = 0;
    int SelectionPane = 0;
    // The MapID the next new domain or topology takes.
    int NextMapID = 1;
    // The list pane's next sort by a column runs descending.
    bool ListSortDescending = false;
};

} // namespace netmgr
