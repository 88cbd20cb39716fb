#include "Panes.h"

#include "FormHosts.h"

#include <plat/TreeView.h>

namespace netmgr {

namespace {
PaneFactory& Factory()
{
    static PaneFactory factory;
    return factory;
}
} // namespace

CNode* RecordOf(const plat::TreeNode* node)
{
    return node ? static_cast<CNode*>(node->data()) : nullptr;
}

void SetPaneFactory(PaneFactory factory)
{
    Factory() = std::move(factory);
}

const PaneFactory& GetPaneFactory()
{
    return Factory();
}

} // namespace netmgr
