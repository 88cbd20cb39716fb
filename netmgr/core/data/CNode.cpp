/*
 * Keeps a record's texts in a block shared by its copies. Getters go through ReadTexts and setters
 * through EditTexts, which splits off a private block first, so a change to one record leaves the
 * others alone. The free GetRoleText grades a sysServices value by testing rising upper bounds.
 */
#include "CNode.h"

#include <atomic>

namespace netmgr {

void CNode::Assign(const CNode& source)
{
    if (this != &source)
        *this = source;
}

const CNodeTexts& CNode::ReadTexts() const
{
    // One empty set answers for records without texts, so reading allocates no block.
    static const CNodeTexts none;
    return Texts ? *Texts : none;
}

CNodeTexts& CNode::EditTexts()
{
    if (!Texts) {
        Texts = std::make_shared<CNodeTexts>();
    } else if (Texts.use_count() > 1) {
        Texts = std::make_shared<CNodeTexts>(*Texts);
    } else {
        // The last copy to let go may have read the texts on another thread just before.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    return *Texts;
}

void CNode::SetListTexts(const std::string& alias, const std::string& location, const std::string& role,
                         const std::string& company)
{
    CNodeTexts& texts = EditTexts();
    texts.AliasName = alias;
    texts.SysLocation = location;
    texts.RoleText = role;
    texts.CompanyName = company;
}

void CNode::MarkChanged()
{
    // A new node stays new, since the database has no row for it yet.
    if (ChangeState == NodeSaved)
        ChangeState = NodeChanged;
}

std::string GetRoleText(int sysServices)
{
    if (sysServices <= 0)
        return "Unknown";
    if (sysServices == 1)
        return "Hub/Repeater";
    if (sysServices <= 3)
        return "Bridge/Switch";
    if (sysServices <= 7)
        return "Router/Switch";
    if (sysServices <= 63)
        return "Session Service";
    return "Application Server";
}

} // namespace netmgr
