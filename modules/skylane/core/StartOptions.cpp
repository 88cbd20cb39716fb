#include "StartOptions.h"

#include <devlib/core/CvSnmpOIDList.h>

namespace skylane {

TSnmpData SnmpData;
TSysIniInfo SysIniInfo;

StartSwitch ClassifyArgument(const char* arg, size_t* valueStart)
{
    *valueStart = 0;
    if (!arg || arg[0] != '/' || arg[1] == '\0')
        return StartSwitch::None;
    StartSwitch kind = StartSwitch::None;
    switch (arg[1]) {
    case 'I': kind = StartSwitch::Address; break;
    case 'N': kind = StartSwitch::Name; break;
    case 'R': kind = StartSwitch::Read; break;
    case 'W': kind = StartSwitch::Write; break;
    default: return StartSwitch::None;
    }
    *valueStart = 2;
    return kind;
}

int ScanCommandLine(const std::vector<std::string>& args, TSnmpData& data)
{
    int count = 0;
    for (const std::string& arg : args) {
        size_t start = 0;
        const StartSwitch kind = ClassifyArgument(arg.c_str(), &start);
        if (kind == StartSwitch::None)
            continue;
        const std::string value = arg.substr(start);
        switch (kind) {
        case StartSwitch::Address: data.agentAddress = value; break;
        case StartSwitch::Name: data.deviceName = value; break;
        case StartSwitch::Read: data.readCommunity = value; break;
        case StartSwitch::Write: data.writeCommunity = value; break;
        case StartSwitch::None: break;
        }
        ++count;
    }
    return count;
}

std::string BuildTitle(const std::string& iniName, const std::string& deviceName)
{
    if (!iniName.empty())
        return iniName;
    return (deviceName.empty() ? std::string("Wireless AP") : deviceName) + " SNMP Utility";
}

std::string WindowTitle(const std::string& title, const std::string& address)
{
    return title + " : " + address;
}

void ReadSysIniInfo(const std::string& iniPath, const std::string& deviceName, TSysIniInfo& info)
{
    const devlib::CvIni ini(iniPath);
    info.title = BuildTitle(ini.ReadString(kIniSection, "Name", ""), deviceName);
    info.onlyWriteCommunity = !ini.ReadString(kIniSection, "OnlyWriteCommStr", "").empty();
}

} // namespace skylane
