// Found devices into the network model: on the first run into GeneralInfoTab and
// IPDeviceSysInfoTab, later into the domain tree under their subnet and company domains; the
// "Repolling Now" of one device; the default communities.
#include "DiscoverEngine.h"
#include "PingControl.h"

#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetworkDatabase.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/MessageWindow.h>
#include <plat/TreeView.h>
#include <plat/db/Dataset.h>

#include <optional>

namespace netmgr::discovery {

namespace {

using Params = std::vector<std::pair<std::string, plat::db::Value>>;

double Column(uint32_t address)
{
    return netmgr::AddressToColumn(address);
}

// The stored DeviceID the writes count on from (0 on an empty table).
int LargestDeviceID(plat::db::Database& db)
{
    return netmgr::NextDeviceID(db) - 1;
}

bool GeneralRowExists(plat::db::Database& db, uint32_t address)
{
    plat::db::Query q(db);
    q.setSql("select DeviceID from GeneralInfoTab where IP=:Ip");
    q.paramByName("Ip").setValue(Column(address));
    q.open();
    return !q.isEmpty();
}

} // namespace

void TF_DiscoverEngine::ShowSaveProgress(const std::string& address)
{
    main_.SetStartupStatus(" ");
    const size_t dots = address.size() + 1 >= 14 ? 0 : 14 - (address.size() + 1);
    main_.SetStartupStatus("Save  Device : (" + address + ")" + std::string(dots, '.') + " into DataBase");
    plat::processMessages();
}

void TF_DiscoverEngine::StoreFound(const DataList& record)
{
    // The record as the tree would show it, written with the rows the save writes for it.
    std::unique_ptr<netmgr::CNode> node = NodeFromRecord(record);
    node->SetDeviceID(record.DeviceID);
    if (netmgr::StoreFoundDevice(main_.NetworkDatabase(), *node) || record.Kind == FoundBySnmp)
        ShowSaveProgress(node->GetIPAddress());
}

void TF_DiscoverEngine::BT_InsertClick()
{
    plat::db::Database& db = main_.NetworkDatabase();
    int d = LargestDeviceID(db);
    if (ActivePage == DiscoverPage::Vadra) {
        for (const VadraRow& row : std::vector<VadraRow>(DeviceListView)) {
            const auto ip = netmgr::ParseAddress(row.IP);
            if (!ip || !AcceptableDeviceAddress(row.IP))
                continue;
            DataList record(FoundByVadra);
            record.DeviceID = ++d;
            record.MacAddress = row.Mac;
            record.IP = *ip;
            AddFound(record);
            StoreFound(record);
        }
        InsertSpecialDevices();
    } else if (ActivePage == DiscoverPage::ICMP) {
        for (const std::string& address : IcmpAddresses()) {
            const auto ip = netmgr::ParseAddress(address);
            if (!ip || !AcceptableDeviceAddress(address))
                continue;
            DataList record(FoundByIcmp);
            record.DeviceID = ++d;
            record.IP = *ip;
            AddFound(record);
            StoreFound(record);
        }
    }
}

void TF_DiscoverEngine::SNMP_InsertClick()
{
    plat::db::Database& db = main_.NetworkDatabase();
    if (!InsertSuppressed) {
        if (!FoundDevices)
            return;
        int d = LargestDeviceID(db);
        // The list may grow while progress is shown: the records written are those of now.
        std::unique_ptr<std::vector<DataList>> found = std::move(FoundDevices);
        for (const DataList& r : *found) {
            if (r.IP == 0 || r.Kind != FoundBySnmp)
                continue;
            // A new row takes the next identity; a device stored already keeps its own.
            DataList record(r);
            record.DeviceID = GeneralRowExists(db, r.IP) ? 0 : ++d;
            StoreFound(record);
        }
    }
    Probe8021X(1);
}

std::string TF_DiscoverEngine::FindModuleName(const std::string& sysObjectID)
{
    try {
        plat::db::Query q(main_.NetworkDatabase());
        q.setSql("select ModuleName from DeviceUtilitiesMapTab where OID=:Oid");
        q.paramByName("Oid").setValue(sysObjectID);
        q.open();
        moduleLookupError_.clear();
        if (!q.isEmpty() && !q.fieldByName("ModuleName").isNull())
            return q.fieldByName("ModuleName").asString();
    } catch (const std::exception& e) {
        if (moduleLookupError_ != e.what()) {
            moduleLookupError_ = e.what();
            AddPaneLine("Device modules unreadable: " + moduleLookupError_);
        }
    }
    return "Unknown";
}

// ---- the tree ----------------------------------------------------------------------------------

std::unique_ptr<netmgr::CNode> TF_DiscoverEngine::NodeFromRecord(const DataList& record)
{
    // A device known by an echo reply (or a Vadra answer) alone gave no system group: the texts its
    // record holds in place of one ("Unknown", "NULL") are no answer, and the communities it was
    // looked for with are not the device's. It is the plain host the database loads such a row as,
    // whichever mode found it.
    DataList plain(record.Kind);
    plain.DeviceID = record.DeviceID;
    plain.MacAddress = record.MacAddress;
    plain.IP = record.IP;
    plain.Version = 0;
    const DataList& r = record.Kind == FoundBySnmp ? record : plain;
    auto d = std::make_unique<netmgr::CNode>();
    d->SetMapID(-1);
    d->SetDeviceID(0);
    d->SetNodeKind(netmgr::DeviceNodeKind);
    // The kind of answer decides, never a value: an agent that answered the system group is an SNMP
    // device whatever its sysServices (0 when it serves none); a device known by an echo reply (or
    // a Vadra answer) alone is not one.
    const bool snmp = r.Kind == FoundBySnmp;
    d->SetDeviceType(snmp ? 1 : 0);
    d->SetIPAddress(netmgr::FormatAddress(r.IP));
    const std::string role = r.SysServices != 0 ? netmgr::GetRoleText(static_cast<int>(r.SysServices)) : "Unknown";
    d->SetCompanyID(Companies.FindCompanyID(r.SysObjectID));
    d->SetModuleName(snmp ? FindModuleName(r.SysObjectID) : std::string());
    const int image = snmp ? main_.GetImageIndexForOID(r.SysObjectID) : kNotSnmpImage;
    d->SetImageIndexes(image, image);
    d->SetListTexts(d->GetIPAddress(), snmp ? r.SysLocation : "Unknown", role,
                    Companies.FindCompanyName(r.SysObjectID));
    d->SetAlive(true);
    d->SetSysObjectID(r.SysObjectID);
    d->SetSysUpTime(r.SysUpTime);
    d->SetSysDescr(r.SysDescr);
    d->SetMacAddress(r.MacAddress);
    d->SetSysServices(static_cast<int>(r.SysServices));
    d->SetSysContact(r.SysContact);
    d->SetSysName(snmp ? r.SysName : "Unknown");
    d->SetReadComm(r.ReadComm);
    d->SetWriteComm(r.WriteComm);
    d->SetVersion(r.Version);
    d->SetDeviceRole(static_cast<int>(r.SysServices));
    d->SetSupport1X(0);
    d->SetIASAddress("0");
    d->SetIASStatus(0);
    return d;
}

void TF_DiscoverEngine::InsertAnswersIntoTree()
{
    if (!FoundDevices)
        return;
    std::unique_ptr<std::vector<DataList>> found = std::move(FoundDevices);
    CollectTopDomains();
    for (const DataList& r : *found)
        InsertDeviceNode(NodeFromRecord(r));
}

void TF_DiscoverEngine::InsertDeviceNode(std::unique_ptr<netmgr::CNode> device)
{
    PlaceDevice(std::move(device), Placing::Found, TopDomains);
}

void TF_DiscoverEngine::UpdateDeviceNode(std::unique_ptr<netmgr::CNode> device)
{
    PlaceDevice(std::move(device), Placing::Polled, TopDomains);
}

void TF_DiscoverEngine::CopyNode(const netmgr::CNode& s, netmgr::CNode& t)
{
    t.SetDeviceType(s.GetDeviceType());
    t.SetMapID(s.GetMapID());
    t.SetDeviceID(s.GetDeviceID());
    t.SetParentMapID(s.GetParentMapID());
    t.SetNodeKind(s.GetNodeKind());
    t.SetAlive(s.GetAlive());
    t.SetChangeState(s.GetChangeState());
    t.SetMapType(s.GetMapType());
    t.SetSysName(s.GetSysName());
    t.SetIPAddress(s.GetIPAddress());
    t.SetImageIndexes(s.GetImageIndex(), s.GetSelectedIndex());
    t.SetModuleName(s.GetModuleName());
    t.SetReadComm(s.GetReadComm());
    t.SetWriteComm(s.GetWriteComm());
    t.SetVersion(s.GetVersion());
    t.SetListTexts(s.GetAliasName(), s.GetSysLocation(), s.GetRoleText(), s.GetCompanyName());
    t.SetSysObjectID(s.GetSysObjectID());
    t.SetSysUpTime(s.GetSysUpTime());
    t.SetSysDescr(s.GetSysDescr());
    t.SetMacAddress(s.GetMacAddress());
    t.SetDeviceRole(s.GetDeviceRole());
    t.SetSysServices(s.GetSysServices());
    t.SetSysContact(s.GetSysContact());
    t.SetCompanyID(s.GetCompanyID());
    t.SetSupport1X(s.GetSupport1X());
    t.SetIASAddress(s.GetIASAddress());
    t.SetIASStatus(s.GetIASStatus());
}

void TF_DiscoverEngine::UpdateTreeDevice(plat::TreeNode* node, const netmgr::CNode& device)
{
    netmgr::CNode* n = netmgr::RecordOf(node);
    // A record not yet in the database stays new.
    const bool isNew = n->GetChangeState() == netmgr::NodeNew;
    CopyNode(device, *n);
    n->SetChangeState(isNew ? netmgr::NodeNew : netmgr::NodeChanged);
    node->setImageIndex(device.GetImageIndex());
    node->setSelectedIndex(device.GetSelectedIndex());
    node->setText(device.GetAliasName());
}

void TF_DiscoverEngine::RemoveTreeDevice(plat::TreeNode* node)
{
    netmgr::CNode* n = netmgr::RecordOf(node);
    if (main_.CurrentRecord() == n)
        main_.SetCurrentNode(nullptr);
    node->remove();
    if (std::unique_ptr<netmgr::CNode> record = main_.TreePane()->Release(n))
        netmgr::MoveToDeleted(std::move(record), main_.DeletedRecords());
}

namespace {

// The address a child node stands for: a device's address, a subnet domain's network (its name).
std::optional<uint32_t> AddressOfChild(plat::TreeNode* child, bool device)
{
    const netmgr::CNode* c = netmgr::RecordOf(child);
    if (!c || (c->GetNodeKind() == netmgr::MapNodeKind) == device)
        return std::nullopt;
    return netmgr::ParseAddress(device ? c->GetIPAddress() : c->GetAliasName());
}

// The child of `parent` a node of `address` goes before, so that devices (or subnet domains) stand
// in address order, as the map rebuild orders them: the first of them with a higher address; null
// (the end) when none has one.
plat::TreeNode* FollowerByAddress(plat::TreeNode* parent, uint32_t address, bool device)
{
    for (int i = 0; i < parent->count(); ++i) {
        plat::TreeNode* child = parent->item(i);
        if (const auto a = AddressOfChild(child, device); a && *a > address)
            return child;
    }
    return nullptr;
}

// Adds a child under `parent` before `follower`, or as the last child when there is none.
plat::TreeNode* AddChildBefore(plat::TreeView* tree, plat::TreeNode* parent, plat::TreeNode* follower,
                               const std::string& text, void* data)
{
    return follower ? tree->items().insertObject(follower, text, data)
                    : tree->items().addChildObject(parent, text, data);
}

} // namespace

void TF_DiscoverEngine::AddDeviceUnder(plat::TreeNode* domain, const netmgr::CNode& device)
{
    auto record = std::make_unique<netmgr::CNode>(device);
    record->SetParentMapID(netmgr::RecordOf(domain)->GetMapID());
    record->SetChangeState(netmgr::NodeNew);
    netmgr::CNode* raw = main_.TreePane()->Adopt(std::move(record));
    // A found device takes its place among the devices of the domain by its address, as the first
    // run's domains hold them, whatever order the answers came in.
    const auto address = netmgr::ParseAddress(device.GetIPAddress());
    plat::TreeNode* node = AddChildBefore(Tree(), domain, address ? FollowerByAddress(domain, *address, true) : nullptr,
                                          device.GetAliasName(), raw);
    node->setImageIndex(device.GetImageIndex());
    node->setSelectedIndex(device.GetSelectedIndex());
    netmgr::RecordOf(domain)->SetMapNumber(domain->count());
}

plat::TreeNode* TF_DiscoverEngine::AddDomainWithDevice(plat::TreeNode* top, const netmgr::CNode& device,
                                                       int parentMapID, int mapType, const std::string& name, int image)
{
    auto domain = std::make_unique<netmgr::CNode>();
    domain->SetMapID(main_.TakeNextMapID());
    domain->SetDeviceID(-1);
    domain->SetParentMapID(parentMapID);
    domain->SetNodeKind(netmgr::MapNodeKind);
    domain->SetMapType(mapType);
    domain->SetMapNumber(1);
    domain->SetImageIndexes(image, image);
    domain->SetChangeState(netmgr::NodeNew);
    domain->SetListTexts(name, "None", "None", "None");
    netmgr::CNode* raw = main_.TreePane()->Adopt(std::move(domain));
    // Subnet domains stand in network order, as the map rebuild makes them; company domains in
    // the order of their names, as the start-up sorts them.
    const auto network = netmgr::ParseAddress(name);
    const bool subnet = mapType == netmgr::EthernetMapType && network;
    plat::TreeNode* node =
        AddChildBefore(Tree(), top, subnet ? FollowerByAddress(top, *network, false) : nullptr, name, raw);
    node->setImageIndex(image);
    node->setSelectedIndex(image);
    AddDeviceUnder(node, device);
    if (!subnet)
        top->alphaSort(false);
    return node;
}

void TF_DiscoverEngine::AddSubnetDomain(plat::TreeNode* ethernet, const netmgr::CNode& device)
{
    const auto ip = netmgr::ParseAddress(device.GetIPAddress());
    if (!ip)
        return;
    netmgr::CNode d(device);
    if (d.GetDeviceID() == 0)
        d.SetDeviceID(main_.TakeNextDeviceID());
    constexpr int kGroupImage = 4;
    AddDomainWithDevice(ethernet, d, netmgr::EthernetMapID, netmgr::EthernetMapType,
                        netmgr::FormatAddress(netmgr::ClassfulNetwork(*ip)), kGroupImage);
}

void TF_DiscoverEngine::AddCompanyDomain(plat::TreeNode* companyGroup, const netmgr::CNode& device)
{
    netmgr::CNode d(device);
    if (d.GetDeviceID() == 0)
        d.SetDeviceID(main_.TakeNextDeviceID());
    AddDomainWithDevice(companyGroup, d, netmgr::CompanyGroupMapID, netmgr::CompanyMapType, d.GetCompanyName(),
                        main_.GetImageIndexByName(d.GetCompanyName()));
}

TF_DiscoverEngine::DomainScan
TF_DiscoverEngine::ScanTopDomain(plat::TreeNode* top, netmgr::CNode& d, uint32_t address,
                                 const std::function<bool(plat::TreeNode*, netmgr::CNode&)>& onDevice,
                                 const std::function<bool(const netmgr::CNode&)>& domainMatches)
{
    plat::TreeView* tree = Tree();
    DomainScan out;
    // The top domain's subtree is the run of nodes after it below level 1.
    for (int i = top->absoluteIndex() + 1; i < tree->items().count();) {
        plat::TreeNode* node = tree->items().item(i);
        if (node->level() <= 1)
            break;
        if (netmgr::CNode* n = netmgr::RecordOf(node)) {
            if (n->GetNodeKind() != netmgr::MapNodeKind) {
                const auto a = netmgr::ParseAddress(n->GetIPAddress());
                out.placed = a && *a == address && onDevice(node, *n);
                if (out.placed)
                    return out;
            } else if (n->GetMapID() >= netmgr::TopologyMapID && domainMatches(*n)) {
                out.chosen = node;
                d.SetParentMapID(n->GetMapID());
            }
        }
        // A removed node leaves its follower at the same index.
        if (i < tree->items().count() && tree->items().item(i) == node)
            ++i;
    }
    return out;
}

bool TF_DiscoverEngine::PlaceInEthernet(plat::TreeNode* top, netmgr::CNode& d, uint32_t address, Placing placing,
                                        bool notSnmp)
{
    const bool polled = placing == Placing::Polled;
    const bool saved = placing == Placing::Saved;
    // A saved device without SNMP data that is in the Ethernet subtree already leaves the tree as it is.
    bool untouched = false;
    const DomainScan found = ScanTopDomain(
        top, d, address,
        [&](plat::TreeNode* node, netmgr::CNode& n) {
            if (polled) {
                // A device shown as no SNMP device keeps its node; it counts as placed.
                if (!notSnmp) {
                    d.SetParentMapID(n.GetParentMapID());
                    UpdateTreeDevice(node, d);
                }
                return true;
            }
            if (saved && notSnmp) {
                untouched = true;
                return true;
            }
            d.SetDeviceID(n.GetDeviceID());
            d.SetParentMapID(n.GetParentMapID());
            d.SetListTexts(n.GetAliasName(), d.GetSysLocation(), d.GetRoleText(), d.GetCompanyName());
            d.SetSupport1X(n.GetSupport1X());
            d.SetIASAddress(n.GetIASAddress());
            d.SetIASStatus(n.GetIASStatus());
            // A saved device was answered with the dialog's read community; the write
            // community the node has of its own stays.
            if (!saved && !n.GetReadComm().empty())
                d.SetReadComm(n.GetReadComm());
            if (!n.GetWriteComm().empty())
                d.SetWriteComm(n.GetWriteComm());
            UpdateTreeDevice(node, d);
            return true;
        },
        [&](const netmgr::CNode& domain) {
            const uint32_t net = netmgr::ParseAddress(domain.GetAliasName()).value_or(0xFFFFFFFFu);
            return net <= address && address <= netmgr::SubnetUpperBound(net);
        });
    if (untouched)
        return false;
    if (found.placed)
        return true;
    if (!polled && d.GetDeviceID() == 0)
        d.SetDeviceID(main_.TakeNextDeviceID());
    if (found.chosen)
        AddDeviceUnder(found.chosen, d);
    else
        AddSubnetDomain(top, d);
    return true;
}

void TF_DiscoverEngine::PlaceInGroupDomain(plat::TreeNode* top, netmgr::CNode& d, uint32_t address, Placing placing,
                                           bool notSnmp)
{
    const bool polled = placing == Placing::Polled;
    const bool saved = placing == Placing::Saved;
    const bool companyGroup = netmgr::RecordOf(top)->GetAliasName() == "CompanyGroup";
    const DomainScan found = ScanTopDomain(
        top, d, address,
        [&](plat::TreeNode* node, netmgr::CNode& n) {
            if (companyGroup && n.GetCompanyName() != d.GetCompanyName()) {
                // Made by another company now: it leaves that company's domain.
                if (placing == Placing::Found || !notSnmp)
                    RemoveTreeDevice(node);
                return false;
            }
            if (saved && notSnmp)
                return true;
            if (!companyGroup && polled && notSnmp)
                return false;
            d.SetParentMapID(n.GetParentMapID());
            d.SetSupport1X(n.GetSupport1X());
            d.SetIASAddress(n.GetIASAddress());
            d.SetIASStatus(n.GetIASStatus());
            UpdateTreeDevice(node, d);
            return true;
        },
        [&](const netmgr::CNode& domain) { return domain.GetAliasName() == d.GetCompanyName(); });
    if (found.placed)
        return;
    if (!polled && d.GetDeviceID() == 0)
        d.SetDeviceID(main_.TakeNextDeviceID());
    if (found.chosen)
        AddDeviceUnder(found.chosen, d);
    else if (companyGroup)
        AddCompanyDomain(top, d);
}

void TF_DiscoverEngine::PlaceDevice(std::unique_ptr<netmgr::CNode> device, Placing placing,
                                    const std::vector<plat::TreeNode*>& tops)
{
    plat::TreeView* tree = Tree();
    const auto address = netmgr::ParseAddress(device->GetIPAddress());
    if (!tree || !main_.TreePane() || !address)
        return;
    // A device without SNMP data (found by echo only) shows the not-an-SNMP-device icon.
    const bool notSnmp = device->GetSelectedIndex() == kNotSnmpImage;
    // The Ethernet subtree first, then the other top domains.
    for (plat::TreeNode* top : tops) {
        netmgr::CNode* t = netmgr::RecordOf(top);
        if (t && t->GetAliasName() == "Ethernet" && !PlaceInEthernet(top, *device, *address, placing, notSnmp))
            return;
    }
    for (plat::TreeNode* top : tops) {
        netmgr::CNode* t = netmgr::RecordOf(top);
        if (t && t->GetAliasName() != "Ethernet")
            PlaceInGroupDomain(top, *device, *address, placing, notSnmp);
    }
}

void TF_DiscoverEngine::PollDevice(const netmgr::CNode& node)
{
    // The record may be the tree's own: what the poll needs is taken before the tree changes.
    const std::string address = node.GetIPAddress();
    const std::string r = node.GetReadComm().empty() ? ReadComm : node.GetReadComm();
    const std::string w = node.GetWriteComm().empty() ? WriteComm : node.GetWriteComm();
    auto d = std::make_unique<netmgr::CNode>();
    CopyNode(node, *d);
    UpdateDeviceNode(std::move(d));
    PollAddress(address, r, w);
}

// ---- default communities ---------------------------------------------------------------------

void TF_DiscoverEngine::ReadCommunities()
{
    // The installation writes the file: it is missing only when someone removed it. A file there
    // that may not be read is named, and the installation's default communities are not used in
    // its place.
    std::string error;
    if (netmgr::ReadCommunities(netmgr::CommunityFilePath(), ReadComm, WriteComm, &error))
        return;
    if (error.empty()) {
        plat::ShowMessage(netmgr::kNoCommunityFileMessage);
        return;
    }
    ReadComm.clear();
    WriteComm.clear();
    plat::ShowMessage(error);
}

void TF_DiscoverEngine::SetCommunities(const std::string& readComm, const std::string& writeComm)
{
    ReadComm = readComm;
    WriteComm = writeComm;
    if (!netmgr::WriteCommunities(netmgr::CommunityFilePath(), ReadComm, WriteComm))
        plat::messageBox(netmgr::kCommunityFileWriteErrorMessage);
}

} // namespace netmgr::discovery
