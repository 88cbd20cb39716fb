// A private installation for tests of the network manager's main window: ROOT/{bin,conf/Resources,
// conf/Bitmaps,db,var/log,etc,user}, the registry folders of the network manager, default files and
// a network database made by the schema step. The environment points at it while it lives.
#pragma once

#include <TestSupport.h>
#include <plat/db/Database.h>

#include <memory>
#include <string>
#include <vector>

namespace netmgr {
class TmainForm;
class RecordingDiscover;
}

namespace netmgrtest {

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

// The main window on the stand-in panes (a recording discovery engine), started as the program
// starts it; `answer` is the text of the one message box start-up is expected to show (answered OK).
// What start-up showed stays readable: every message box, and what came without a scripted answer.
struct StandInWindow {
    std::unique_ptr<netmgr::TmainForm> form;
    netmgr::RecordingDiscover* discover = nullptr;
    std::vector<std::string> startMessages;
    std::vector<std::string> startUnexpected;

    explicit StandInWindow(plat::db::Database& db, const std::string& answer = {});
    ~StandInWindow();
    StandInWindow(const StandInWindow&) = delete;
    StandInWindow& operator=(const StandInWindow&) = delete;
};

} // namespace netmgrtest
