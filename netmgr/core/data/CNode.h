#pragma once
// One record of the managed-network model: the root, a domain, a topology or one occurrence of a
// device in a domain. The tree pane holds one CNode per tree node; list rows and map objects point
// at the same records.
#include "CompactText.h"

#include <cstdint>
#include <memory>
#include <string>

namespace netmgr {

// Values of CNode::ChangeState.
enum NodeChangeState : int {
    NodeSaved = 0,   // as in the database
    NodeChanged = 1, // saved once, changed in memory since
    NodeNew = 2,     // not yet in the database
    NodeDeleted = 3, // removed from the tree, waiting in the deleted-node list
};

// Values of CNode::NodeKind.
enum NodeKindValue : int { MapNodeKind = 0, DeviceNodeKind = 1 };

// MapIDs of the fixed rows of the map table.
enum FixedMapID : int {
    RootMapID = 1,
    EthernetMapID = 2,
    CompanyGroupMapID = 3,
    FavoriteMapID = 4,
    TopologyMapID = 5,
    FirstFreeMapID = 6,
};

// MapType values of the map table.
enum MapTypeValue : int {
    RootMapType = 0,
    EthernetMapType = 1,
    CompanyMapType = 2,
    FavoriteMapType = 3,
    TopologyMapType = 5,
};

// The texts of a record (see CNode).
struct CNodeTexts {
    CompactText SysObjectID;
    CompactText IPX;
    CompactText HostName;
    CompactText SysDescr;
    CompactText SysContact;
    CompactText SysUpTime;
    CompactText MacAddress;
    CompactText IPAddress;
    CompactText SysName;
    CompactText AliasName;
    CompactText SysLocation;
    CompactText RoleText;
    CompactText CompanyName;
    CompactText ModuleName;
    CompactText ReadComm;
    CompactText WriteComm;
    CompactText IASAddress;
};

class CNode {
public:
    CNode() = default;
    ~CNode() = default;
    CNode(const CNode&) = default;
    CNode& operator=(const CNode&) = default;

    // Copies every member of `source`, texts included.
    void Assign(const CNode& source);

    int GetMapID() const { return MapID; }
    void SetMapID(int v) { MapID = v; }
    int GetDeviceID() const { return DeviceID; }
    void SetDeviceID(int v) { DeviceID = v; }
    int GetParentMapID() const { return ParentMapID; }
    void SetParentMapID(int v) { ParentMapID = v; }
    int GetNodeKind() const { return NodeKind; }
    void SetNodeKind(int v) { NodeKind = v; }
    int GetMapType() const { return MapType; }
    void SetMapType(int v) { MapType = v; }
    int GetMapNumber() const { return MapNumber; }
    void SetMapNumber(int v) { MapNumber = v; }
    int GetDeviceType() const { return DeviceType; }
    void SetDeviceType(int v) { DeviceType = v; }
    int GetImageIndex() const { return ImageIndex; }
    int GetSelectedIndex() const { return SelectedIndex; }
    void SetImageIndexes(int image, int selected)
    {
        ImageIndex = image;
        SelectedIndex = selected;
    }
    bool GetAlive() const { return Alive; }
    void SetAlive(bool v) { Alive = v; }
    int GetMissCount() const { return MissCount; }
    void SetMissCount(int v) { MissCount = v; }
    bool GetInUse() const { return InUse; }
    void SetInUse(bool v) { InUse = v; }
    int GetChangeState() const { return ChangeState; }
    void SetChangeState(int v) { ChangeState = v; }
    int GetVersion() const { return Version; }
    void SetVersion(int v) { Version = v; }
    int GetManagerID() const { return ManagerID; }
    void SetManagerID(int v) { ManagerID = v; }
    std::string GetSysObjectID() const { return ReadTexts().SysObjectID.Str(); }
    void SetSysObjectID(const std::string& v) { EditTexts().SysObjectID = v; }
    std::string GetIPX() const { return ReadTexts().IPX.Str(); }
    void SetIPX(const std::string& v) { EditTexts().IPX = v; }
    std::string GetHostName() const { return ReadTexts().HostName.Str(); }
    void SetHostName(const std::string& v) { EditTexts().HostName = v; }
    std::string GetSysDescr() const { return ReadTexts().SysDescr.Str(); }
    void SetSysDescr(const std::string& v) { EditTexts().SysDescr = v; }
    std::string GetSysContact() const { return ReadTexts().SysContact.Str(); }
    void SetSysContact(const std::string& v) { EditTexts().SysContact = v; }
    std::string GetSysUpTime() const { return ReadTexts().SysUpTime.Str(); }
    void SetSysUpTime(const std::string& v) { EditTexts().SysUpTime = v; }
    std::string GetMacAddress() const { return ReadTexts().MacAddress.Str(); }
    void SetMacAddress(const std::string& v) { EditTexts().MacAddress = v; }
    int GetCompanyID() const { return CompanyID; }
    void SetCompanyID(int v) { CompanyID = v; }
    int GetDeviceRole() const { return DeviceRole; }
    void SetDeviceRole(int v) { DeviceRole = v; }
    std::string GetIPAddress() const { return ReadTexts().IPAddress.Str(); }
    void SetIPAddress(const std::string& v) { EditTexts().IPAddress = v; }
    std::string GetSysName() const { return ReadTexts().SysName.Str(); }
    void SetSysName(const std::string& v) { EditTexts().SysName = v; }
    std::string GetAliasName() const { return ReadTexts().AliasName.Str(); }
    void SetAliasName(const std::string& v) { EditTexts().AliasName = v; }
    std::string GetSysLocation() const { return ReadTexts().SysLocation.Str(); }
    void SetSysLocation(const std::string& v) { EditTexts().SysLocation = v; }
    std::string GetRoleText() const { return ReadTexts().RoleText.Str(); }
    std::string GetCompanyName() const { return ReadTexts().CompanyName.Str(); }
    void SetCompanyName(const std::string& v) { EditTexts().CompanyName = v; }
    void SetListTexts(const std::string& alias, const std::string& location, const std::string& role,
                      const std::string& company);
    int GetSysServices() const { return SysServices; }
    void SetSysServices(int v) { SysServices = v; }
    std::string GetModuleName() const { return ReadTexts().ModuleName.Str(); }
    void SetModuleName(const std::string& v) { EditTexts().ModuleName = v; }
    std::string GetReadComm() const { return ReadTexts().ReadComm.Str(); }
    void SetReadComm(const std::string& v) { EditTexts().ReadComm = v; }
    std::string GetWriteComm() const { return ReadTexts().WriteComm.Str(); }
    void SetWriteComm(const std::string& v) { EditTexts().WriteComm = v; }
    int GetMapRole() const { return MapRole; }
    void SetMapRole(int v) { MapRole = v; }
    int GetTopologyID() const { return TopologyID; }
    void SetTopologyID(int v) { TopologyID = v; }
    int GetSupport1X() const { return Support1X; }
    void SetSupport1X(int v) { Support1X = v; }
    std::string GetIASAddress() const { return ReadTexts().IASAddress.Str(); }
    void SetIASAddress(const std::string& v) { EditTexts().IASAddress = v; }
    int GetIASStatus() const { return IASStatus; }
    void SetIASStatus(int v) { IASStatus = v; }

    bool IsDevice() const { return NodeKind == DeviceNodeKind; }
    // A map node below the "Topology" branch other than that top domain itself.
    bool IsTopology() const { return NodeKind == MapNodeKind && MapType > FavoriteMapType && MapID != TopologyMapID; }

    // Change-state transitions of the edit commands: a saved node becomes changed (a new or deleted
    // node keeps its state); a deleted node waits for the save in the deleted-node list.
    void MarkChanged();

private:
    const CNodeTexts& ReadTexts() const;
    CNodeTexts& EditTexts();

    int MapID = 0;
    int DeviceID = 0;
    int ParentMapID = 0;
    int NodeKind = 0;
    int MapType = 0;
    int MapNumber = 0;
    int DeviceType = 0;
    int ImageIndex = 0;
    int SelectedIndex = 0;
    int MissCount = 0;
    int ChangeState = NodeSaved;
    int Version = 0;
    int ManagerID = 0;
    int CompanyID = 0;
    int DeviceRole = 0;
    int SysServices = 0;
    int MapRole = 0;
    int TopologyID = 0;
    int Support1X = 0;
    int IASStatus = 0;
    bool Alive = false;
    bool InUse = false;
    // The texts, shared between copies until one of them changes a text: the occurrences of one
    // device in several domains hold them once. None until a text is set.
    std::shared_ptr<CNodeTexts> Texts;
};

// Role text of a device from its sysServices value: 0 and below "Unknown", 1 "Hub/Repeater",
// 2-3 "Bridge/Switch", 4-7 "Router/Switch", 8-63 "Session Service", 64 and above "Application Server".
std::string GetRoleText(int sysServices);

} // namespace netmgr
