#pragma once
// Rules over the domain tree that need only its records: the tree is given as its nodes in index
// order (pre-order), each with its level (root 0).
#include "CNode.h"

#include <vector>

namespace netmgr {

struct TreeEntry {
    CNode* Node = nullptr;
    int Level = 0;
};

// The look-up every view of the tree shares: the index of the first of `count` nodes (index order)
// whose record, recordAt(i), is not null and satisfies `matches`; -1 when none.
template <typename RecordAt, typename Matches>
int FindNodeIndex(int count, RecordAt recordAt, Matches matches)
{
    for (int i = 0; i < count; ++i)
        if (const CNode* record = recordAt(i); record && matches(*record))
            return i;
    return -1;
}

// A node's identity in the tree: its MapID, DeviceID and ParentMapID.
inline auto SameNode(int mapID, int deviceID, int parentMapID)
{
    return [=](const CNode& n) {
        return n.GetMapID() == mapID && n.GetDeviceID() == deviceID && n.GetParentMapID() == parentMapID;
    };
}
inline auto SameMap(int mapID)
{
    return [=](const CNode& n) { return n.GetMapID() == mapID; };
}

// Sets InUse on every node whose record has that DeviceID and that MapID.
void SetNodeInUse(const std::vector<TreeEntry>& tree, int deviceID, int mapID, bool flag);

// The in-use rule: the first node with that DeviceID and MapID decides. A domain or topology
// (MapID above 0) is in use when any node of its subtree is; otherwise, and when nothing below it
// is in use, the node's own mark answers. False when no node has the pair.
bool IsNodeInUse(const std::vector<TreeEntry>& tree, int deviceID, int mapID);

} // namespace netmgr
