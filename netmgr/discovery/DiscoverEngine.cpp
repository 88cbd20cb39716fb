/*
 * Polls the devices of the domain tree with ICMP echoes and keeps their records, icons, message
 * pane and log in step, and sets up the SNMP controls and opens the dialogs for discovery. A timer
 * tick first shows what earlier echoes found, then starts a new cycle; SendBatch sends one batch,
 * and OnRepollResult and OnRepollUnsent count its ends and ask for the next. BatchPosition links
 * these steps: zero means that no batch is waiting to be continued. Polls asked for by hand go
 * through a second ping control, whose results OnPingNodeResult shows at once. Timer ticks and
 * unsent echoes arrive through one message window.
 */
#include "DiscoverEngine.h"

#include "AutoDiscover.h"
#include "PingControl.h"
#include "PingTool.h"
#include "SettingsDialogs.h"

#include <netmgr/discovery/probe/CvVadraControl.h>
#include <plat/Dialogs.h>
#include <plat/Form.h>
#include <plat/ListView.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/QtText.h>
#include <plat/Rtl.h>
#include <plat/TreeView.h>

#include <QListWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace netmgr::discovery {

namespace {

// Repolling echoes that could not go out (no ICMP socket, a send the system refused) end one
// message later, counted as their time-outs would be, so that batches and cycles go on; they change
// no device's state.
constexpr uint32_t kWmUnsentEcho = plat::WM_USER + 20;
constexpr const char* kMessageLog = "..\\var\\log\\message.log";

// Sends one echo to `address` through `ping`; when it cannot go out, false with the cause.
bool SendEcho(PingControl& ping, const std::string& address, std::string& cause)
{
    if (!ping.HasSocket()) {
        cause = "ICMP unavailable: " + ping.SocketError();
        return false;
    }
    ping.SetTarget(address);
    ping.Send();
    // Send returns nothing, so the control's state tells the outcome: waiting means that the echo
    // is out and a result is to come. In another state the status text holds the cause.
    if (ping.State() == kPingStateWaiting)
        return true;
    cause = ping.StatusText();
    return false;
}

} // namespace

std::string TimeOfDay()
{
    return plat::TimeToStr(plat::Now());
}

// The address row stands first so that a table for the system group alone can be had by copying
// from row 1 on. A row put before it, or a change in the number of rows, must be matched by the
// copies in the constructor and by the sizes of the tables they fill.
const devlib::OidDescriptor kAddressAndSystemGroup[9] = {{"1.3.6.1.2.1.4.20.1.1", "IP", 64, 1},
                                                         {"1.3.6.1.2.1.1.1", "System Description", 4, 1},
                                                         {"1.3.6.1.2.1.1.2", "System Object ID", 6, 1},
                                                         {"1.3.6.1.2.1.1.3", "System Uptime", 67, 1},
                                                         {"1.3.6.1.2.1.1.4", "System Contact", 4, 3},
                                                         {"1.3.6.1.2.1.1.5", "System Name", 4, 3},
                                                         {"1.3.6.1.2.1.1.6", "System Location", 4, 3},
                                                         {"1.3.6.1.2.1.1.7", "sysServices", 2, 1},
                                                         {}};

// Builds the request tables before the SNMP controls that register them, and the ping controls
// before their handlers can be needed. The repoll timer is started last, because its first tick
// uses nearly all of this state.
TF_DiscoverEngine::TF_DiscoverEngine(netmgr::DiscoveryHost& main) : main_(main), form_(std::make_unique<plat::Form>())
{
    std::copy(std::begin(kAddressAndSystemGroup), std::end(kAddressAndSystemGroup), sweepTable_);
    // Leaves out the address row: eight entries are copied, the seven system group rows and the
    // empty one at the end.
    std::copy(std::begin(kAddressAndSystemGroup) + 1, std::end(kAddressAndSystemGroup), probeTable_);
    specialTable_[0] = {"", "IP Address", 64, 3};
    specialTable_[1] = {"", "Description", 4, 1};
    dot1xTable_[0] = {kDot1xOid, "SystemControl", 2, 3};
    iasTable_[0] = {kRadiusServerOid, "Radius Server Address", 64, 1};
    vadraSubs_[0] = {"Module Name", 1, kVadraString};
    vadraSubs_[1] = {"Mac Address", 2, kVadraMac};
    vadraSubs_[2] = {"IP Address", 3, kVadraIpAddress};
    vadraSubs_[3] = {"Netmask", 4, kVadraIpAddress};
    vadraTable_[0] = {"Discovery", 0, 0, kVadraAsked, nullptr, vadraSubs_};

    FoundDevices = std::make_unique<std::vector<DataList>>();
    vadra_ = std::make_unique<CvVadraControl>();
    vadra_->AddRequestTable(vadraTable_);

    listView1_ = new plat::ListView(form_->client());
    listView1_->setObjectName("ListView1");
    listView1_->addColumn("Device ID");
    listView1_->addColumn("IP Address");
    sweepPing_ = std::make_unique<PingControl>(form_.get());
    sweepPing_->SetLength("32");
    sweepPing_->SetTimeout(1000);
    sweepPing_->BindListView(listView1_);
    sweepPing_->BindProgress(main_.MessagePane(), nullptr);
    // One control serves two uses: OnSweepPingResult sends a result on to the repolling or to the
    // control's own handling, depending on PingResultMode.
    sweepPing_->OnResult = [this](int code, const std::string& a) { OnSweepPingResult(code, a); };
    nodePing_ = std::make_unique<PingControl>(form_.get());
    nodePing_->SetLength("32");
    nodePing_->SetTimeout(3000);
    nodePing_->BindProgress(main_.MessagePane(), nullptr);
    nodePing_->OnResult = [this](int code, const std::string& a) { OnPingNodeResult(code, a); };
    if (!sweepPing_->HasSocket())
        AddPaneLine("ICMP unavailable: " + sweepPing_->SocketError());

    ReadComm = netmgr::DefaultReadCommunity();
    WriteComm = netmgr::DefaultWriteCommunity();
    // A session that already exists is used as it is. Only one created here is marked as owned,
    // and the destructor destroys no other.
    if (!devlib::SnmpSession()) {
        devlib::CreateSnmpSession("255.255.255.255", ReadComm, WriteComm);
        ownsSession_ = true;
    }
    Companies.ReadCompanyTable(netmgr::CompanyTablePath());
    ReadCommunities();
    // Puts a control together from its table, agent, communities and time-out. The calls below
    // differ only in these and in whether the request is a broadcast.
    auto session = [](devlib::OidDescriptor* table, const std::string& agent, const std::string& readComm,
                      const std::string& writeComm, uint32_t timeout, bool broadcast) {
        auto s = std::make_unique<devlib::CvSnmpControl>();
        s->RegisterTable(table);
        s->SetAgent(agent, readComm, writeComm);
        s->SetTimeout(timeout);
        s->SetBroadcast(broadcast ? 1 : 0);
        return s;
    };
    sweepSnmp_ = session(sweepTable_, "255.255.255.255", ReadComm, WriteComm, kSweepSnmpTimeoutMs, true);
    specialSnmp_ = session(specialTable_, "255.255.255.255", ReadComm, WriteComm, kProbeTimeoutMs, true);
    probeSnmp_ = session(probeTable_, "1.0.0.0", ReadComm, WriteComm, kProbeTimeoutMs, false);
    dot1xSnmp_ = session(dot1xTable_, "255.255.255.255", ReadComm, WriteComm, kSweepSnmpTimeoutMs, true);
    iasSnmp_ = session(iasTable_, "255.255.255.255", ReadComm, WriteComm, kProbeTimeoutMs, false);
    RepollingEnabled = true;
    // Timer messages are told apart by their id in w. The post for an unsent echo carries no data:
    // its cause waits in unsent_, one entry for each post and in the same order. The test for an
    // empty queue covers a message whose entry has been cleared.
    timer_ = std::make_unique<plat::MessageWindow>([this](uint32_t msg, plat::WParam w, plat::LParam) -> plat::LResult {
        if (msg == plat::WM_TIMER && w == kRepollTimer)
            Time_RepollingTimer();
        else if (msg == plat::WM_TIMER && w == kProbeTimer)
            Timer1Timer();
        else if (msg == plat::WM_TIMER && w == kSpecialTimer)
            Timer2Timer();
        else if (msg == kWmUnsentEcho && !unsent_.empty()) {
            // Copied and removed before the call, because OnRepollUnsent may start the next batch,
            // which can append new entries to the same queue. A reference to the front would not
            // survive the pop.
            const UnsentEcho e = unsent_.front();
            unsent_.pop_front();
            OnRepollUnsent(e.cause);
        }
        return 0;
    });
    timer_->setTimer(kRepollTimer, RepollIntervalMs);
}

TF_DiscoverEngine::~TF_DiscoverEngine()
{
    pingTools_.clear();
    unsent_.clear();
    if (ownsSession_)
        devlib::DestroySnmpSession();
}

// Null while there is no tree pane. The walks in this file test for it in their loop condition, so
// they then do nothing.
plat::TreeView* TF_DiscoverEngine::Tree() const
{
    return main_.TreePane() ? main_.TreePane()->Tree() : nullptr;
}

// Gathers the map nodes whose parent map has the ID 1. The list holds bare pointers into the tree,
// so it is rebuilt right before use; an entry kept while nodes are deleted would dangle.
void TF_DiscoverEngine::CollectTopDomains()
{
    TopDomains.clear();
    plat::TreeView* tree = Tree();
    for (int i = 0; tree && i < tree->items().count(); ++i) {
        plat::TreeNode* n = tree->items().item(i);
        netmgr::CNode* c = netmgr::RecordOf(n);
        if (c && c->GetNodeKind() == netmgr::MapNodeKind && c->GetParentMapID() == 1)
            TopDomains.push_back(n);
    }
}

void TF_DiscoverEngine::FreeTopDomains()
{
    TopDomains.clear();
}

// The flag covers the lines written here through WriteMessageLog, while the sweep control gets the
// same path and switch for its own logging. Both have to change together, so set the flag through
// this method.
void TF_DiscoverEngine::SetMessageLog(bool on)
{
    MessageLogOn = on;
    sweepPing_->SetLogFile(plat::resolvePath(kMessageLog), on);
}

// Opens, appends and closes for each line, so nothing stays buffered between calls. A log that
// cannot be opened brings up a message box and the line is dropped; the caller is not told.
void AppendLogLine(const std::string& path, const std::string& text)
{
    // The log is for the suite's operators only; a link or a pipe in its place is refused.
    const int fd = plat::openLogFile(path);
    std::FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "a");
    // A failed fdopen does not take over the descriptor, so it has to be closed here. After a
    // success fclose closes it together with the stream.
    if (!f && fd >= 0)
        ::close(fd);
    if (!f) {
        plat::messageBox("Initial Logfile Error!");
        return;
    }
    const plat::TDateTime now = plat::Now();
    const std::string line = plat::DateToStr(now) + " " + plat::TimeToStr(now) + "     " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
}

void TF_DiscoverEngine::WriteMessageLog(const std::string& text)
{
    AppendLogLine(plat::resolvePath(kMessageLog), text);
}

// Puts the newest line on top and drops the oldest from the bottom. The count is tested before the
// insertion, so the pane settles at kMessagePaneLines + 1 lines. takeItem hands the item over to
// the caller, hence the delete.
void TF_DiscoverEngine::AddPaneLine(const std::string& text)
{
    QListWidget* pane = main_.MessagePane();
    if (!pane)
        return;
    if (pane->count() > kMessagePaneLines)
        delete pane->takeItem(pane->count() - 1);
    pane->insertItem(0, plat::toQ(text));
}

std::string TF_DiscoverEngine::PadAddress(const std::string& address)
{
    return address.size() >= 15 ? address : address + std::string(2 * (15 - address.size()), ' ');
}

// Marks every device with the address, as one address may stand at several places in the tree, and
// returns false when there is none. Only the records change; the icons follow at the next walk of
// Time_RepollingTimer.
bool TF_DiscoverEngine::SetAliveByIP(const std::string& address, bool alive)
{
    bool found = false;
    plat::TreeView* tree = Tree();
    for (int i = 0; tree && i < tree->items().count(); ++i) {
        netmgr::CNode* c = netmgr::RecordOf(tree->items().item(i));
        if (c && c->IsDevice() && c->GetIPAddress() == address) {
            c->SetAlive(alive);
            found = true;
        }
    }
    return found;
}

// The node must have a record, since it is used without a test. The record is set first and the
// node then takes its indexes from it, so that both agree; the main window is told by device ID.
void TF_DiscoverEngine::ShowDevice(plat::TreeNode* n, int image)
{
    netmgr::CNode* c = netmgr::RecordOf(n);
    c->SetImageIndexes(image, image);
    n->setImageIndex(c->GetImageIndex());
    n->setSelectedIndex(c->GetSelectedIndex());
    main_.SetDeviceImage(c->GetDeviceID(), image);
}

// Shows the states the last echoes left in the records, then starts the next cycle. A tick does
// nothing while repolling is off or a cycle still has a batch to send. RepollBusy keeps out a tick
// delivered by the message processing inside the walk, which would otherwise start a second walk
// within the first.
void TF_DiscoverEngine::Time_RepollingTimer()
{
    if (!RepollingEnabled || RepollBusy || BatchPosition != 0)
        return;
    RepollBusy = true;
    // The walk runs in tree order, so this flag stays on from the "Ethernet" node until a
    // "CompanyGroup" or "Favorite" node. Devices outside that stretch get their new icon too, but
    // no pane or log line.
    bool inEthernet = false;
    plat::TreeView* tree = Tree();
    for (int i = 0; tree && i < tree->items().count(); ++i) {
        plat::TreeNode* n = tree->items().item(i);
        netmgr::CNode* c = netmgr::RecordOf(n);
        if (!c)
            continue;
        const std::string alias = c->GetAliasName();
        if (alias == "Ethernet")
            inEthernet = true;
        else if (alias == "CompanyGroup" || alias == "Favorite")
            inEthernet = false;
        if (c->GetNodeKind() != netmgr::MapNodeKind) {
            const std::string padded = PadAddress(c->GetIPAddress());
            // The icon serves as memory of the state last shown. A line is written only when
            // record and icon disagree, and ShowDevice then makes them agree, so a device that
            // stays down is reported once and not at each tick.
            if (!c->GetAlive() && n->imageIndex() != kDisconnectImage) {
                if (inEthernet) {
                    AddPaneLine("IP : " + padded + " is disconnected at " + TimeOfDay());
                    if (MessageLogOn)
                        WriteMessageLog("IP : " + padded + " is disconnected !");
                }
                ShowDevice(n, kDisconnectImage);
            }
            if (c->GetAlive() && n->imageIndex() == kDisconnectImage) {
                if (inEthernet) {
                    AddPaneLine("IP : " + padded + " is connected     at " + TimeOfDay());
                    if (MessageLogOn)
                        WriteMessageLog("IP : " + padded + " is    connected !");
                }
                ShowDevice(n, DeviceImage(*c));
            }
        }
        // Results of earlier batches may come in during the walk.
        plat::processMessages();
    }
    StartRepollBatch();
    if (plat::TreeNode* selected = tree ? tree->selected() : nullptr; selected && selected->selectedIndex() != 0)
        main_.RefreshNodeItem(selected);
    RepollBusy = false;
}

// Sends from the tree index `from` on and stops after kRepollBatch echoes, at the next level 1
// node, or when repolling is switched off. True means a full batch, with BatchPosition at its last
// device; false means that nothing is left to continue, with BatchPosition back at 0. With batches
// of 50, a domain of 120 devices gives 50, 50 and 20.
bool TF_DiscoverEngine::SendBatch(int from)
{
    BatchCount = 0;
    plat::TreeView* tree = Tree();
    for (int i = from; tree && i < tree->items().count(); ++i) {
        plat::TreeNode* n = tree->items().item(i);
        // A node of level 1 begins the next domain, so the batch must not run on into it.
        if (n->level() == 1)
            break;
        netmgr::CNode* c = netmgr::RecordOf(n);
        if (c && c->GetNodeKind() == netmgr::DeviceNodeKind && RepollPacketType == 1) {
            if (std::string cause; !SendEcho(*sweepPing_, c->GetIPAddress(), cause)) {
                unsentThisCycle_ = true;
                // The failure is posted, not handled here: handling it may continue the batch, and
                // BatchPosition is not set until this loop ends. The echo still counts in
                // BatchCount below, because its message will be counted as an end.
                unsent_.push_back({cause});
                timer_->post(kWmUnsentEcho);
            }
            if (++BatchCount == kRepollBatch) {
                BatchPosition = i;
                return true;
            }
        }
        if (!RepollingEnabled)
            break;
    }
    BatchPosition = 0;
    return false;
}

// Begins a cycle at the node right behind each "Ethernet" domain. PingResultMode is set before the
// first echo so that the results reach OnRepollResult and not the control's own handling.
void TF_DiscoverEngine::StartRepollBatch()
{
    // Once a whole cycle's echoes went out, the next that cannot go out is said again.
    if (!unsentThisCycle_)
        repollUnsentCause_.clear();
    unsentThisCycle_ = false;
    PingResultMode = 1;
    CollectTopDomains();
    for (plat::TreeNode* top : TopDomains) {
        netmgr::CNode* c = netmgr::RecordOf(top);
        if (c && c->GetAliasName() == "Ethernet")
            SendBatch(top->absoluteIndex() + 1);
    }
}

void TF_DiscoverEngine::ContinueRepollBatch()
{
    SendBatch(BatchPosition + 1);
}

void TF_DiscoverEngine::OnSweepPingResult(int code, const std::string& address)
{
    if (PingResultMode == 1)
        OnRepollResult(code, address);
    else
        sweepPing_->DefaultHandling(code, address);
}

// Updates the records of all devices with the address and leaves the icons to the next timer tick.
// Codes other than a reply or a time-out are ignored.
void TF_DiscoverEngine::OnRepollResult(int code, const std::string& address)
{
    if (code != kPingReply && code != kPingTimeout)
        return;
    plat::TreeView* tree = Tree();
    for (int i = 0; tree && i < tree->items().count(); ++i) {
        netmgr::CNode* c = netmgr::RecordOf(tree->items().item(i));
        if (!c || !c->IsDevice() || c->GetIPAddress() != address)
            continue;
        if (code == kPingReply) {
            c->SetAlive(true);
            c->SetMissCount(0);
        } else {
            c->SetMissCount(c->GetMissCount() + 1);
            // A device goes down at its fourth miss in a row: counts 1 to 3 leave it alive, 4
            // marks it down, and a single reply sets the count back to 0.
            if (c->GetMissCount() > 3 && c->GetAlive())
                c->SetAlive(false);
        }
    }
    // Only time-outs advance the batch, not replies. The counter is cleared before the next batch
    // is sent, and a BatchPosition of 0 means that the cycle has no more to send.
    if (code == kPingTimeout && ++RepollTimeouts == kRepollBatch) {
        RepollTimeouts = 0;
        if (BatchPosition != 0)
            ContinueRepollBatch();
    }
}

void TF_DiscoverEngine::OnRepollUnsent(const std::string& cause)
{
    // Said once while the echoes keep failing for the same cause, not in every cycle.
    if (cause != repollUnsentCause_) {
        repollUnsentCause_ = cause;
        AddPaneLine("Repolling : no echo can be sent, the devices are not polled: " + cause);
        if (MessageLogOn)
            WriteMessageLog("Repolling : no echo can be sent, the devices are not polled: " + cause);
    }
    // It ends its request as a time-out would, so the next batch follows.
    if (PingResultMode == 1 && ++RepollTimeouts == kRepollBatch) {
        RepollTimeouts = 0;
        if (BatchPosition != 0)
            ContinueRepollBatch();
    }
}

// Handles the echoes of nodePing_, sent by hand, and unlike the repolling sets the icons at once.
// A single time-out is enough here, without a count of misses.
void TF_DiscoverEngine::OnPingNodeResult(int code, const std::string& address)
{
    plat::TreeView* tree = Tree();
    if (!tree)
        return;
    if (code == kPingReply) {
        AddPaneLine("Repolling : IP =  " + address + "  is connected at " + TimeOfDay());
        if (MessageLogOn)
            WriteMessageLog("Repolling : IP =  " + address + "  is connected");
        for (int i = 0; i < tree->items().count(); ++i) {
            plat::TreeNode* n = tree->items().item(i);
            netmgr::CNode* c = netmgr::RecordOf(n);
            if (!c || !c->IsDevice() || c->GetIPAddress() != address)
                continue;
            c->SetAlive(true);
            if (c->GetImageIndex() == kDisconnectImage)
                ShowDevice(n, DeviceImage(*c));
        }
    } else if (code == kPingTimeout) {
        bool handled = false;
        for (int i = 0; i < tree->items().count(); ++i) {
            plat::TreeNode* n = tree->items().item(i);
            netmgr::CNode* c = netmgr::RecordOf(n);
            // Until a record marked down is found, live ones are passed over, so a time-out for a
            // device that has come alive meanwhile reports nothing. Once the line is written,
            // later nodes with the address get the disconnected icon whatever their flag says.
            if (!c || !c->IsDevice() || c->GetIPAddress() != address || (c->GetAlive() && !handled))
                continue;
            if (!handled) {
                AddPaneLine("Repolling : IP =  " + address + "  is disconnected at " + TimeOfDay());
                if (MessageLogOn)
                    WriteMessageLog("Repolling : IP =  " + address + "  is disconnected");
                handled = true;
            }
            if (c->GetImageIndex() != kDisconnectImage)
                ShowDevice(n, kDisconnectImage);
        }
    }
}

// Returns true only when the echo is out. The callers mark a device down on that alone, so a local
// failure to send leaves its state as it was.
bool TF_DiscoverEngine::SendNodeEcho(const std::string& address)
{
    std::string cause;
    if (SendEcho(*nodePing_, address, cause))
        return true;
    // The device may well be there: nothing is known of it, and nothing is said of its state.
    AddPaneLine("Repolling : IP =  " + address + "  cannot be polled, no echo can be sent: " + cause);
    if (MessageLogOn)
        WriteMessageLog("Repolling : IP =  " + address + "  cannot be polled, no echo can be sent: " + cause);
    return false;
}

void TF_DiscoverEngine::PingNodeNow(plat::TreeNode* node)
{
    netmgr::CNode* c = netmgr::RecordOf(node);
    if (!c)
        return;
    // Down until its echo is answered: only an echo that went out can be.
    if (SendNodeEcho(c->GetIPAddress()))
        c->SetAlive(false);
}

void TF_DiscoverEngine::PingAddressNow(const std::string& address)
{
    if (SendNodeEcho(address))
        SetAliveByIP(address, false);
}

// Devices of type 1 get the image that belongs to their sysObjectID; all others share
// kNotSnmpImage.
int TF_DiscoverEngine::DeviceImage(const netmgr::CNode& device) const
{
    return device.GetDeviceType() == 1 ? main_.GetImageIndexForOID(device.GetSysObjectID()) : kNotSnmpImage;
}

void TF_DiscoverEngine::PingNodeNow()
{
    if (main_.CurrentRecord())
        PingNodeNow(main_.FindTreeNode(main_.CurrentRecord()));
}

// Asks first, then polls the direct children of the current domain; devices deeper in the tree are
// not reached. The child count is read anew in each round, because the pauses process messages and
// the tree may change during them.
void TF_DiscoverEngine::RepollDomain()
{
    if (plat::messageBox("Repolling Now", {}, plat::MsgIcon::Question, plat::MsgButtons::YesNo) != plat::mrYes)
        return;
    plat::TreeNode* domain = main_.FindCurrentDomainNode();
    if (!domain)
        return;
    for (int i = 0; i < domain->count(); ++i) {
        if ((i + 1) % kRepollBatch == 0) {
            // A pause of one second before every 50th device, the window kept alive.
            plat::waitForEvents(std::chrono::steady_clock::now() + std::chrono::seconds(1), [] { return false; });
        }
        // Tested after the pause, since the wait is where the end of the session can be noticed.
        if (plat::sessionEnding())
            break;
        plat::TreeNode* child = domain->item(i);
        netmgr::CNode* c = netmgr::RecordOf(child);
        if (c && c->IsDevice()) {
            CollectTopDomains();
            PingNodeNow(child);
        }
    }
    // Runs after an early end of the loop too, so the domain is selected and shown in the list
    // pane with the states known by then.
    domain->setSelected(true);
    domain->expand(false);
    main_.SetCurrentTreeNode(domain);
    main_.RefreshNodeItem(domain);
}

void TF_DiscoverEngine::StopRepollTimer()
{
    timer_->killTimer(kRepollTimer);
}

// The interval is read here, so a new RepollIntervalMs counts only from the next call.
void TF_DiscoverEngine::StartRepollTimer()
{
    timer_->setTimer(kRepollTimer, RepollIntervalMs);
}

bool TF_DiscoverEngine::RepollTimerActive() const
{
    return timer_->timerActive(kRepollTimer);
}

namespace {

// The main window as the Discover dialog sees it.
class DiscoverDialogOnMainWindow : public DiscoverDialogHost {
public:
    explicit DiscoverDialogOnMainWindow(netmgr::DiscoveryHost& main) : main_(main) {}
    QWidget* Window() override { return main_.Window(); }
    // The panes are looked up at each call and not kept, so the dialog sees a pane that appears or
    // goes later.
    plat::TreeView* DomainTree() const override { return main_.TreePane() ? main_.TreePane()->Tree() : nullptr; }
    plat::ListView* ListPaneList() const override { return main_.ListPane() ? main_.ListPane()->List() : nullptr; }
    void RefreshNodeItem(plat::TreeNode* node) override { main_.RefreshNodeItem(node); }

private:
    netmgr::DiscoveryHost& main_;
};

} // namespace

// Built at the first call and then kept by the engine, so the reference stays good for a dialog
// that holds it.
DiscoverDialogHost& TF_DiscoverEngine::DiscoverHost()
{
    if (!discoverHost_)
        discoverHost_ = std::make_unique<DiscoverDialogOnMainWindow>(main_);
    return *discoverHost_;
}

void TF_DiscoverEngine::ShowDiscoverDialog()
{
    TForm_AutoDiscover dialog(*this, DiscoverHost());
    dialog.showModal();
}

RepollSettings TF_DiscoverEngine::Repolling() const
{
    RepollSettings now;
    now.IntervalMs = RepollIntervalMs;
    now.Enabled = RepollingEnabled;
    now.Scope = RepollScope;
    now.PacketType = RepollPacketType;
    now.TimeoutSeconds = RepollTimeoutSeconds;
    return now;
}

// Stores the values only. A running timer keeps its old interval until StartRepollTimer is called,
// while Enabled and PacketType take effect at the next test in the timer handler or in SendBatch.
void TF_DiscoverEngine::SetRepolling(const RepollSettings& settings)
{
    RepollIntervalMs = settings.IntervalMs;
    RepollingEnabled = settings.Enabled;
    RepollScope = settings.Scope;
    RepollPacketType = settings.PacketType;
    RepollTimeoutSeconds = settings.TimeoutSeconds;
}

void TF_DiscoverEngine::SetSweepPingTimeout(int milliseconds)
{
    SweepPing().SetTimeout(milliseconds);
}

void TF_DiscoverEngine::ShowRepollingDialog()
{
    TForm_Repolling dialog(*this, main_.Window());
    dialog.showModal();
}

void TF_DiscoverEngine::ShowCommunityDialog()
{
    TComm_Config dialog(*this, main_.Window());
    dialog.showModal();
}

// Not modal, unlike the dialogs above: the call returns while the window is open, so the tool has
// to live in pingTools_ and not on the stack. Several can be open at once.
void TF_DiscoverEngine::ShowPingTool()
{
    pingTools_.push_back(std::make_unique<TThePing>());
    pingTools_.back()->showForm();
}

} // namespace netmgr::discovery
