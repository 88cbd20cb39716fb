// A private installation for tests of the network manager's main window: ROOT/{bin,conf/Resources,
// conf/Bitmaps,db,var/log,etc,user}, the registry folders of the network manager, default files and
// a network database made by the schema step. The environment points at it while it lives.
#pragma once

#include <netmgr/ui/Panes.h>
#include <plat/db/Database.h>
#include <tests/support/TestSupport.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace netmgr {
class TmainForm;
struct MainWindowParts;
} // namespace netmgr
namespace plat {
class TreeNode;
}

namespace netmgrtest {

// A discovery engine that finds nothing and records each call, for main windows without a network.
class RecordingDiscover : public netmgr::TF_Discover {
public:
    void RunFirstDiscovery() override
    {
        Calls.emplace_back("RunFirstDiscovery");
        if (DuringFirstDiscovery)
            DuringFirstDiscovery();
    }
    void WaitForDiscovery() override { Calls.emplace_back("WaitForDiscovery"); }
    void PollDevice(const netmgr::CNode& device) override { Calls.emplace_back("PollDevice " + device.GetIPAddress()); }
    void CollectTopDomains() override { Calls.emplace_back("CollectTopDomains"); }
    void FreeTopDomains() override { Calls.emplace_back("FreeTopDomains"); }
    void SetMessageLog(bool on) override { Calls.emplace_back(on ? "SetMessageLog on" : "SetMessageLog off"); }
    void RepollDomain() override { Calls.emplace_back("RepollDomain"); }
    void PingNodeNow() override { Calls.emplace_back("PingNodeNow"); }
    std::vector<std::string> Calls;
    std::function<void()> DuringFirstDiscovery; // what the first discovery does (finds, or is ended)
};

// The main window's parts for tests: a recording discovery engine, and neither the trap receiver
// nor the map windows (a test that drives them turns them on). `made` is told of each recording
// engine a main window makes.
netmgr::MainWindowParts TestParts(std::function<void(RecordingDiscover*)> made = {});

// A user's click on a node of the main window's tree pane (the tree expanded and scrolled to it).
void ClickTreeNode(netmgr::TmainForm& form, plat::TreeNode* node);

// Writes `value` as `name` under registry key `key` (created when missing).
void SetPath(const std::string& key, const std::string& value, const char* name = "Path");

// The fixed domains of a database without devices.
void RebuildDomains(plat::db::Database& db);
// Rows of a user domain (under `parentID`) and of an SNMP device (type 1) or another device in a
// domain, for tests that need a network.
void AddDomain(plat::db::Database& db, int mapID, const std::string& name, int parentID);
void AddDevice(plat::db::Database& db, int deviceID, const std::string& alias, const std::string& ip, int deviceType,
               int mapID);

struct Installation {
    orvtest::TempDir root;
    std::string resources = root.path() + "/conf/Resources/";
    std::string bitmaps = root.path() + "/conf/Bitmaps/";
    plat::db::Database db;

    Installation();
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;
};

// The main window on TestParts (with the map windows when `mapWindows`), started as the program
// starts it; `answer` is the text of the one message box start-up is expected to show (answered OK).
// What start-up showed stays readable: every message box, and what came without a scripted answer.
struct StandInWindow {
    std::unique_ptr<netmgr::TmainForm> form;
    RecordingDiscover* discover = nullptr;
    std::vector<std::string> startMessages;
    std::vector<std::string> startUnexpected;

    explicit StandInWindow(plat::db::Database& db, const std::string& answer = {}, bool mapWindows = false);
    ~StandInWindow();
    StandInWindow(const StandInWindow&) = delete;
    StandInWindow& operator=(const StandInWindow&) = delete;
};

} // namespace netmgrtest
