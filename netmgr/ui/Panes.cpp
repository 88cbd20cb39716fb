/*
 * Casts a tree node's data pointer to CNode without checking its type.
 */
#include "Panes.h"

#include "FormHosts.h"

#include <plat/TreeView.h>

namespace netmgr {

CNode* RecordOf(const plat::TreeNode* node)
{
    return node ? static_cast<CNode*>(node->data()) : nullptr;
}

} // namespace netmgr
