#pragma once
// The network manager's discovery engine: a hidden form that lives for the whole run. It keeps
// the reachability of the devices of the "Ethernet" subtree current (a 30 s tick shows the changes
// seen since the last tick and pings the devices in batches of 50), repolls a domain's devices on
// request, and writes the message pane's and message.log's lines of repolling.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Panes.h"
#include "plat/MessageWindow.h"

class QListWidget;

namespace plat {
class Form;
class TreeNode;
class TreeView;
}  // namespace plat

namespace discovery {

class PingControl;

constexpr unsigned kRepollTickMs = 30000;
constexpr int kRepollBatch = 50;
constexpr int kDisconnectImage = 7;
constexpr int kMessagePaneLines = 100;

class TF_DiscoverEngine : public netmgr::TF_Discover {
public:
    explicit TF_DiscoverEngine(netmgr::TmainForm& main);
    ~TF_DiscoverEngine() override;

    void RunFirstDiscovery() override;
    void WaitForDiscovery() override;
    void PollDevice(const netmgr::CNode& device) override;
    void CollectTopDomains() override;
    void FreeTopDomains() override;
    void SetMessageLog(bool on) override;
    void RepollDomain() override;
    void PingNodeNow() override;

    // Repolling.
    void Time_RepollingTimer();
    void StartRepollBatch();
    void ContinueRepollBatch();
    void OnSweepPingResult(int code, const std::string& address);
    void OnRepollResult(int code, const std::string& address);
    void OnPingNodeResult(int code, const std::string& address);
    void PingNodeNow(plat::TreeNode* node);
    bool SetAliveByIP(const std::string& address, bool alive);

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
    plat::TreeView* Tree() const;
    // Walks from tree index `from` sending echoes; true when a full batch stopped the walk.
    bool SendBatch(int from);
    void ShowDevice(plat::TreeNode* node, int image);

    struct UnsentEcho {
        bool node;              // the node ICMP control's, else the sweep control's
        std::string address;
    };

    netmgr::TmainForm& main_;
    std::unique_ptr<plat::Form> form_;
    std::unique_ptr<PingControl> sweepPing_;
    std::unique_ptr<PingControl> nodePing_;
    std::unique_ptr<plat::MessageWindow> timer_;
    std::deque<UnsentEcho> unsent_;
};

// Installs the engine as the program's discovery engine (before the main window is created).
void RegisterDiscoveryEngine();

}  // namespace discovery
