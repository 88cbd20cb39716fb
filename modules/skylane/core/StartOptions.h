#pragma once
// What the access point utility is started with: the agent and its communities (from the command
// line or the start dialog), the INI settings read at start, and the window title rule.
#include <string>
#include <vector>

namespace skylane {

struct TSnmpData {
    std::string agentAddress;
    std::string readCommunity;
    std::string writeCommunity;
    std::string deviceName;
};

struct TSysIniInfo {
    std::string title;
    bool onlyWriteCommunity = false;
};

extern TSnmpData SnmpData;
extern TSysIniInfo SysIniInfo;

constexpr const char* kIniSection = "System Information";

// Which switch an argument carried, and where its value starts.
enum class StartSwitch { None, Address, Name, Read, Write };

// A switch counts only at the start of an argument ("/I", "/N", "/R", "/W", case-sensitive); its
// value is the rest of the argument, further switches included. Returns the kind and sets
// `valueStart` to the value's offset.
StartSwitch ClassifyArgument(const char* arg, size_t* valueStart);

// Scans the arguments after the program name into `data`; returns the number of arguments that
// carried a switch (a repeated switch replaces the value and counts again).
int ScanCommandLine(const std::vector<std::string>& args, TSnmpData& data);

// The INI "Name" when set, else the device name (or "Wireless AP") followed by " SNMP Utility".
std::string BuildTitle(const std::string& iniName, const std::string& deviceName);
// The title of the window for one agent: title + " : " + address.
std::string WindowTitle(const std::string& title, const std::string& address);

// Reads "Name" and "OnlyWriteCommStr" of the INI file into `info` (the title still from the rule).
void ReadSysIniInfo(const std::string& iniPath, const std::string& deviceName, TSysIniInfo& info);

} // namespace skylane
