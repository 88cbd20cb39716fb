#include "CNode.h"

namespace netmgr {

void CNode::Assign(const CNode& source)
{
    if (this != &source)
        *this = source;
}

void CNode::SetListTexts(const std::string& alias, const std::string& location,
                         const std::string& role, const std::string& company)
{
    AliasName = alias;
    SysLocation = location;
    RoleText = role;
    CompanyName = company;
}

void CNode::MarkChanged()
{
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
