#pragma once
// The network manager's discovery engine: a hidden form that lives for the whole run. It finds
// devices (the Vadra, ICMP and SNMP sweeps, the special search, the 802.1X and IAS probes) and
// writes them into the network database (first run) or the domain tree; it keeps the reachability
// of the devices of the "Ethernet" subtree current (a 30 s tick shows the changes seen since the
// last tick and pings the devices in batches of 50), repolls a domain's devices on request, and
// writes the message pane's and message.log's lines.
#include "DiscoverySettings.h"

#include <devlib/core/CvSnmpControl.h>
#include <netmgr/core/data/CompanyInfo.h>
#include <netmgr/discovery/probe/DiscoveryAddress.h>
#include <netmgr/discovery/probe/VadraWire.h>
#include <netmgr/ui/FormHosts.h>
#include <netmgr/ui/Panes.h>
#include <plat/MessageWindow.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QListWidget;

namespace plat {
class Form;
class ListView;
class TreeNode;
class TreeView;
} // namespace plat

namespace netmgr::discovery {
class CvVadraControl;
struct CvVadraError;
} // namespace netmgr::discovery

namespace netmgr::discovery {

class DiscoverDialogHost;
class PingControl;
class TThePing;

constexpr unsigned kRepollTickMs = 30000;
constexpr int kRepollBatch = 50;
constexpr int kDisconnectImage = 7;
constexpr int kMessagePaneLines = 100;
constexpr uint32_t kVadraSweepTimeoutMs = 6000;
constexpr uint32_t kSweepSnmpTimeoutMs = 3000;
constexpr uint32_t kProbeTimeoutMs = 1000;
constexpr uint32_t kSpecialWaitMs = 3000;
constexpr uint64_t kDiscoveryWaitMs = 300000;
constexpr int kNotSnmpImage = 5;
// The engine's timers: the repolling tick, the pending-probe sweep, the special search's wait.
constexpr uintptr_t kRepollTimer = 1;
constexpr uintptr_t kProbeTimer = 2;
constexpr uintptr_t kSpecialTimer = 3;
inline constexpr const char* kDot1xOid = "1.0.8802.1.1.1.1.1.1.0";
inline constexpr const char* kRadiusServerOid = "1.3.6.1.4.1.32473.12.3.5.3.1.2.0";
// The limited broadcast address, which the sweeps never probe.
inline constexpr const char* kLimitedBroadcast = "255.255.255.255";

// The time of day as the engine's messages show it.
std::string TimeOfDay();

// One found device. A record is made from an answer only and says which kind of answer it came
// from (0 Vadra answer, 1 ICMP reply, 2 SNMP answer): no kind is assumed, and silence makes none.
enum FoundKind : int { FoundByVadra = 0, FoundByIcmp = 1, FoundBySnmp = 2 };
struct DataList {
    explicit DataList(FoundKind kind) : Kind(kind) {}
    int DeviceID = 0;
    std::string MacAddress;
    uint32_t IP = 0;
    std::string SysName, SysObjectID, SysContact, SysUpTime, SysLocation;
    uint32_t SysServices = 0;
    std::string SysDescr;
    std::string ReadComm, WriteComm;
    int Version = 1;
    FoundKind Kind;
};

// The bookkeeping of an SNMP request to one address: its target and the request handle the
// session gave it; its target and its deadline (tick count).
struct ASNMPExList {
    std::string Address;
    uint32_t RequestId = 0;
};
struct ASNMPList {
    std::string Address;
    uint64_t Deadline = 0;
};

// GetNext of the first interface address (ipAdEntAddr) and the system group, the probe of an
// agent that is asked at a broadcast address.
extern const devlib::OidDescriptor kAddressAndSystemGroup[9];

// Appends "<date> <time>     <text>" to a log file; a file that cannot be opened says "Initial
// Logfile Error!" and the line is lost.
void AppendLogLine(const std::string& path, const std::string& text);

// A Vadra answer ("MAC Address", "Device Name", "IP Address", "Netmask").
struct VadraRow {
    std::string Mac, Name, IP, Netmask;
};
// An SNMP answer: the running number, the address, the system group's values.
struct SnmpRow {
    int Number = 0;
    std::string IP;
    std::vector<std::string> Values;
};
// A special device: the section's SearchIPOID, the device's address, its description.
struct SearchRow {
    std::string OID, IP, Description;
};

// What a device is placed in the tree for: an answer of the engine's own discovery, a "Repolling
// Now" of a node, or a found device saved by the Discover dialog. They differ in what an existing
// node of the device keeps and in what a device without SNMP data changes.
enum class Placing { Found, Polled, Saved };

// The page of the engine that chooses the sweep.
enum class DiscoverPage { Vadra, ICMP, Snmp };

// Sweep states of the SNMP sweep.
constexpr int kSweepLimited = 0;
constexpr int kSweepDirected = 1;
constexpr int kSweepDone = 2;
constexpr int kSweepNotSent = 255;

// True when every row of an answered table holds the object it asked for, as a value of the row's
// type (a GetNext that left a row's subtree, or an agent that answered another object, leaves rows
// of an earlier answer).
bool WholeAnswer(const devlib::OidDescriptor* table);
// True when the row holds the object it asked for. Rows after the one an answer stopped at hold
// what an earlier answer left there, so a row counts only within an answer checked as a whole.
bool RowAnswered(const devlib::OidDescriptor& row);
// For an answer to a request of the system group (`table`: the sweep, probe, broadcast or range
// table, its last row sysServices, or the range table without sysServices): empty when a device
// can be recorded from it, else what is wrong with it ("1.3.6.1.2.1.2.2.1.10.1 for System
// Description", "1.3.6.1.2.1.1.1.0 as INTEGER for System Description"). Each row must hold the
// object it asked for, as a value of the object's type, except sysServices, which an agent need
// not serve (a GetNext then answers the object after it, and the device has sysServices 0). An
// answer with a status (a value its row cannot take, too few values) gives its status text, or the
// type of the value when that was not the row's; one the codec could not decode is a "malformed
// answer".
std::string RefusedSystemAnswer(const devlib::CvSnmpError& result, const devlib::OidDescriptor* table);
// True for the statuses of an answer that came but whose values the rows could not take (a value
// its row cannot show, too few values, a datagram that does not decode).
bool FaultyAnswer(int32_t status);
// The values of a system group table for a list row, of an answer RefusedSystemAnswer takes.
std::vector<std::string> AnswerValues(const devlib::OidDescriptor* table);

class TF_DiscoverEngine : public netmgr::TF_Discover, public DiscoverySettingsHost {
public:
    explicit TF_DiscoverEngine(netmgr::DiscoveryHost& main);
    ~TF_DiscoverEngine() override;

    void RunFirstDiscovery() override;
    void WaitForDiscovery() override;
    void PollDevice(const netmgr::CNode& device) override;
    void CollectTopDomains() override;
    void FreeTopDomains() override;
    void SetMessageLog(bool on) override;
    void RepollDomain() override;
    void PingNodeNow() override;
    void ShowRepollingDialog() override;
    void ShowCommunityDialog() override;
    void ShowPingTool() override;
    void ShowDiscoverDialog() override;
    // The main window as the Discover dialog sees it.
    DiscoverDialogHost& DiscoverHost();

    // Sweeps.
    void BT_DiscoverClick();
    void BT_InsertClick();
    void SNMP_InsertClick();
    void VadraSweep();
    void IcmpSweep();
    void SnmpSweep();
    void OnVadraAnswer(const CvVadraError& result, VadraEntry* table);
    void OnSnmpAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table);
    // At a sweep's end: the found agents' records still held are written (first run, empty tree)
    // or placed in the tree, as the sweep's own answers are.
    void HandOnFound();
    void ProbeIcmpResults();
    void OnProbeAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table);
    std::string FindProbeTarget(uint32_t requestId) const;
    void Timer1Timer();
    int PollAddress(const std::string& address, const std::string& readComm, const std::string& writeComm);
    std::string GetDirectedBroadcast(int n) const;

    // Found devices into the database and the tree.
    void ShowSaveProgress(const std::string& address);
    void InsertAnswersIntoTree();
    void InsertDeviceNode(std::unique_ptr<netmgr::CNode> device);
    void UpdateDeviceNode(std::unique_ptr<netmgr::CNode> device);
    void AddSubnetDomain(plat::TreeNode* ethernet, const netmgr::CNode& device);
    void AddCompanyDomain(plat::TreeNode* companyGroup, const netmgr::CNode& device);
    static void CopyNode(const netmgr::CNode& source, netmgr::CNode& target);
    // The device node of a found-device record (not yet in the tree).
    std::unique_ptr<netmgr::CNode> NodeFromRecord(const DataList& record);
    // Writes a found device's rows into the database as the save writes its record (the first
    // run, before a tree is shown).
    void StoreFound(const DataList& record);
    // Places a device under the top domains `tops` (tree nodes of the domains under the root).
    void PlaceDevice(std::unique_ptr<netmgr::CNode> device, Placing placing, const std::vector<plat::TreeNode*>& tops);
    // A found-device record of kind 2 from a system group table whose first row is `first`, of an
    // answer RefusedSystemAnswer takes (sysServices 0 when the agent serves none, or when the
    // table ends before it); false when a row does not hold its object as a value of its type, or
    // a value cannot be read (a sysServices that is no number).
    static bool RecordFromTable(const devlib::OidDescriptor* first, uint32_t address, DataList& record);
    // The address of a device that answered a broadcast: the sender of the answer, never the
    // address the agent claims for itself (Linux agents name 127.0.0.1 first, others may name a
    // host they are not). False when the sender is no device address. A claim that differs from
    // the sender gets one message-pane line per sender.
    bool AnswerAddress(const devlib::CvSnmpError& result, const std::string& claimed, std::string& address,
                       uint32_t& ip);
    // The pane line of an answer of `sender` that RefusedSystemAnswer does not take, once per sender
    // and reason until an answer of that sender is taken. The answer is not recorded. (A poll's
    // refused answer is told with the poll's end instead: "Discover : <address> answer refused:
    // <why> at <time>", at every poll, and the device is not taken for silent.)
    void RefuseAnswer(const std::string& sender, const std::string& why);
    // The module of a sysObjectID, "Unknown" when none has it. A network database that cannot be
    // read leaves it unknown too, with a message-pane line naming the error (once, until a look-up
    // succeeds again).
    std::string FindModuleName(const std::string& sysObjectID);
    void ReadCommunities();
    void SetCommunities(const std::string& readComm, const std::string& writeComm) override;
    // The community and repolling windows' view of the settings.
    std::string DefaultReadCommunity() const override { return ReadComm; }
    std::string DefaultWriteCommunity() const override { return WriteComm; }
    RepollSettings Repolling() const override;
    void SetRepolling(const RepollSettings& settings) override;
    void SetSweepPingTimeout(int milliseconds) override;

    // Special search, 802.1X and IAS probes.
    void SpecialSearch();
    void OnSpecialAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table);
    void Timer2Timer();
    void InsertSpecialDevices();
    void Probe8021X(int mode);
    void On8021XAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table);
    void OnIasAnswer(const devlib::CvSnmpError& result, devlib::OidDescriptor* table);

    DiscoverPage ActivePage = DiscoverPage::Vadra;
    int SweepState = kSweepDone;
    bool SweepRunning = false;
    int TargetAnswers = 0;
    bool InsertSuppressed = false;
    std::string Edit1 = "255.255.255.255";
    std::string ReadComm, WriteComm;
    netmgr::CCompanyChain Companies;
    std::unique_ptr<std::vector<DataList>> FoundDevices;
    std::vector<VadraRow> DeviceListView;
    std::vector<SnmpRow> ListView2;
    std::vector<SearchRow> LV_Search;
    std::string SearchIPOID, SearchDescOID;
    bool SpecialWaiting = false;
    // The addresses of ListView1 (the sweep ICMP control's replies), newest first.
    std::vector<std::string> IcmpAddresses() const;

    // Repolling.
    void Time_RepollingTimer();
    // The repolling tick (Time_Repolling): stopping it and starting it again with RepollIntervalMs.
    void StopRepollTimer() override;
    void StartRepollTimer() override;
    bool RepollTimerActive() const;
    unsigned RepollIntervalMs = kRepollTickMs;
    void StartRepollBatch();
    void ContinueRepollBatch();
    void OnSweepPingResult(int code, const std::string& address);
    void OnRepollResult(int code, const std::string& address);
    void OnPingNodeResult(int code, const std::string& address);
    // A repolling echo that could not be sent: said with its cause, the devices' states kept.
    void OnRepollUnsent(const std::string& cause);
    void PingNodeNow(plat::TreeNode* node);
    // Every node of the address down until one echo through the node ICMP control says otherwise
    // (its result goes to the pane).
    void PingAddressNow(const std::string& address);
    bool SetAliveByIP(const std::string& address, bool alive);
    // The picture of a device that is reachable: its module's for an SNMP device, else the
    // not-an-SNMP-device one.
    int DeviceImage(const netmgr::CNode& device) const;

    // The message pane rule: above 100 lines the last goes, then the line is inserted on top.
    void AddPaneLine(const std::string& text);
    void WriteMessageLog(const std::string& text);
    // The address followed by two blanks for every character it is shorter than 15.
    static std::string PadAddress(const std::string& address);

    int PingResultMode = 0;
    bool RepollBusy = false;
    int RepollScope = 1;
    int RepollPacketType = 1;
    int BatchCount = 0;
    int RepollTimeouts = 0;
    int BatchPosition = 0;
    bool MessageLogOn = false;
    float RepollTimeoutSeconds = 3.0f;
    std::vector<plat::TreeNode*> TopDomains;

    PingControl& SweepPing() { return *sweepPing_; }
    PingControl& NodePing() { return *nodePing_; }

private:
    using ProbeTarget = ASNMPExList;
    using PendingProbe = ASNMPList;
    void AddFound(DataList record);
    plat::TreeNode* AddDomainWithDevice(plat::TreeNode* top, const netmgr::CNode& device, int parentMapID, int mapType,
                                        const std::string& name, int image);
    void AddDeviceUnder(plat::TreeNode* domain, const netmgr::CNode& device);
    // The steps of PlaceDevice. A scan of a top domain's subtree: `onDevice` decides for a device
    // node of the address (true: placed, the scan ends); a domain of MapID 5 or more that
    // `domainMatches` becomes the chosen one (a later match replaces an earlier one) and the
    // device's parent.
    struct DomainScan {
        bool placed = false;
        plat::TreeNode* chosen = nullptr;
    };
    DomainScan ScanTopDomain(plat::TreeNode* top, netmgr::CNode& d, uint32_t address,
                             const std::function<bool(plat::TreeNode*, netmgr::CNode&)>& onDevice,
                             const std::function<bool(const netmgr::CNode&)>& domainMatches);
    // The device in the Ethernet subtree; false when it is to leave the whole tree as it is.
    bool PlaceInEthernet(plat::TreeNode* top, netmgr::CNode& d, uint32_t address, Placing placing, bool notSnmp);
    // The device in another top domain (its company's domain below "CompanyGroup").
    void PlaceInGroupDomain(plat::TreeNode* top, netmgr::CNode& d, uint32_t address, Placing placing, bool notSnmp);
    void UpdateTreeDevice(plat::TreeNode* node, const netmgr::CNode& device);
    void RemoveTreeDevice(plat::TreeNode* node);
    void PumpWhile(const std::function<bool()>& busy);
    void Message(const std::string& pane, const std::string& logged);
    plat::TreeView* Tree() const;
    // Walks from tree index `from` sending echoes; true when a full batch stopped the walk.
    bool SendBatch(int from);
    void ShowDevice(plat::TreeNode* node, int image);
    // One echo through the node ICMP control; false when it could not go out (said in the pane).
    bool SendNodeEcho(const std::string& address);

    // The claim last reported for each sender (AnswerAddress).
    std::map<std::string, std::string> reportedClaims_;
    // The reason last reported for each sender of a refused answer (RefuseAnswer); a sender whose
    // answer is taken again is told anew.
    std::map<std::string, std::string> reportedRefusals_;
    // The address of the poll in progress (PollAddress), empty otherwise, and why its device's
    // answer was refused (empty: none was).
    std::string pollTarget_;
    std::string pollRefusal_;

    struct UnsentEcho {
        std::string cause;
    };

    netmgr::DiscoveryHost& main_;
    std::unique_ptr<DiscoverDialogHost> discoverHost_;
    std::unique_ptr<plat::Form> form_;
    // Descriptor tables (each session owns the value texts of its own copy).
    devlib::OidDescriptor sweepTable_[9];
    devlib::OidDescriptor probeTable_[8];
    std::string specialIpOid_, specialDescOid_;
    std::string moduleLookupError_; // the module look-up failure said last
    devlib::OidDescriptor specialTable_[3];
    devlib::OidDescriptor dot1xTable_[2];
    devlib::OidDescriptor iasTable_[2];
    VadraSubEntry vadraSubs_[5];
    VadraEntry vadraTable_[2];
    std::unique_ptr<CvVadraControl> vadra_;
    std::unique_ptr<devlib::CvSnmpControl> sweepSnmp_;
    std::unique_ptr<devlib::CvSnmpControl> specialSnmp_;
    std::unique_ptr<devlib::CvSnmpControl> probeSnmp_;
    std::unique_ptr<devlib::CvSnmpControl> dot1xSnmp_;
    std::unique_ptr<devlib::CvSnmpControl> iasSnmp_;
    plat::ListView* listView1_ = nullptr;
    std::list<ProbeTarget> probeTargets_;
    std::list<PendingProbe> pendingProbes_;
    bool probeRunActive_ = false;
    int probesOutstanding_ = 0;
    int snmpRowNumber_ = 0;
    bool ownsSession_ = false;
    std::unique_ptr<PingControl> sweepPing_;
    std::unique_ptr<PingControl> nodePing_;
    std::unique_ptr<plat::MessageWindow> timer_;
    std::deque<UnsentEcho> unsent_;
    // Why repolling echoes could not go out, as said last (empty: a whole cycle's went out since),
    // and whether one of this cycle's could not.
    std::string repollUnsentCause_;
    bool unsentThisCycle_ = false;
    // The ping windows, owned by the application: they live until the program ends.
    std::vector<std::unique_ptr<TThePing>> pingTools_;
};

} // namespace netmgr::discovery
