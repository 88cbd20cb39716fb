/*
 * Sets and queries the in-use mark over a pre-order list of nodes, where a query on a domain also
 * looks through the marks below it.
 */
#include "NodeTree.h"

namespace netmgr {

void SetNodeInUse(const std::vector<TreeEntry>& tree, int deviceID, int mapID, bool flag)
{
    for (const TreeEntry& e : tree)
        if (e.Node->GetDeviceID() == deviceID && e.Node->GetMapID() == mapID)
            e.Node->SetInUse(flag);
}

bool IsNodeInUse(const std::vector<TreeEntry>& tree, int deviceID, int mapID)
{
    const TreeEntry* found = nullptr;
    for (const TreeEntry& e : tree) {
        if (e.Node->GetDeviceID() == deviceID && e.Node->GetMapID() == mapID) {
            found = &e;
            break;
        }
    }
    if (!found)
        return false;
    const int foundMapID = found->Node->GetMapID();
    if (foundMapID > 0) {
        for (std::size_t i = 0; i < tree.size(); ++i) {
            if (tree[i].Node->GetMapID() != foundMapID)
                continue;
            // Deeper levels right after a node form its subtree: with levels 0, 1, 2, 2, 1 the
            // node at index 1 covers indexes 2 and 3, and index 4 ends the scan.
            for (std::size_t k = i + 1; k < tree.size() && tree[k].Level > tree[i].Level; ++k)
                if (tree[k].Node->GetInUse())
                    return true;
            break;
        }
    }
    return found->Node->GetInUse();
}

} // namespace netmgr
