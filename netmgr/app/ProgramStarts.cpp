// Starting programs from the main window: a device's module, the MIB viewers of the "&MIBs" menu,
// the MIB compiler, browser and creator, telnet, the web browser, and the user's tools of
// NewMenu.ini. Every start hands the program one argument list: nothing passes through a shell,
// and nothing is split again on the way.
#include "Defaults.h"
#include "MainForm.h"

#include <devlib/core/CvSnmpOIDList.h>
#include <netmgr/core/data/NetAddress.h>
#include <netmgr/core/data/NetmgrSettings.h>
#include <plat/Dialogs.h>
#include <plat/IniFile.h>
#include <plat/Paths.h>
#include <plat/Process.h>
#include <plat/QtText.h>
#include <plat/Rtl.h>
#include <plat/Settings.h>
#include <plat/WindowDirectory.h>

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

namespace netmgr {

namespace {

// Each key belongs to one tool; the program path is then read from the value "ExecutePath" beneath
// it, not from the key name itself.
constexpr const char* kMibCreatorKey = "\\SOFTWARE\\Corvane\\Corvane Mib Creator\\ExePath";
constexpr const char* kExecutePathValue = "ExecutePath";
constexpr const char* kHomePageValue = "Home Page";
constexpr const char* kDownloadOffer = "The Modules of this device does not exist. Download the module. ";

// The views of the "&MIBs" menu: the submenu (by item name) and, where there is one, the submenu
// inside it; the leaf's caption and its view switch. Rows of one submenu stand together in menu order.
struct MibView {
    // This has to equal a kMibGroups name exactly. MibViewerMenu joins the two tables on that
    // text, so a row with an unknown group would get no menu item.
    const char* group; // item name of the submenu; nullptr: directly in "&MIBs"
    const char* inner; // caption of a submenu inside the group, or nullptr
    const char* caption;
    // The form is "/T", the viewer program's name, "_" and the view. MibViewerMenu cuts the first
    // two characters to make an item name, and RunMibViewer takes the program name from the part
    // before the underscore.
    const char* viewSwitch;
};

struct MibGroup {
    const char* name;
    const char* caption;
};

// The order here is the order of the submenus, while the order inside a submenu comes from
// kMibViews.
const MibGroup kMibGroups[] = {
    {"MIBII1", "MIB II"},
    {"IFMIB1", "IF-MIB"},
    {"Entity1", "Entity"},
    {"Bridge8021d1", "Bridge 802.1D"},
    {"SpanningTree1", "Spanning Tree"},
    {"TransparentBridge1", "Transparent Bridge"},
    {"RMON1", "RMON"},
    {"Bridge1", "802.1P"},
    {"VLANMgmtCtrl1", "802.1Q"},
    {"TrafficStatistics1", "Traffic Statistics"},
    {"Layer3Utilities1", "Layer3 Utilities"},
};

// The program follows from the switch, not from the group: the "Bridge1" rows start "VLan", the
// "Bridge8021d1" rows start "Bridge". A row's index also selects its item name in MibViewerMenu,
// so both are built from this one table.
const MibView kMibViews[] = {
    {"MIBII1", nullptr, "Information", "/TMIB_Info"},
    {"MIBII1", nullptr, "IF Table", "/TMIB_IFTable"},
    {"MIBII1", nullptr, "IF Counters", "/TMIB_IFCounters"},
    {"MIBII1", nullptr, "IP Counters", "/TMIB_IPCounters"},
    {"MIBII1", nullptr, "IP Routing", "/TMIB_IPRouting"},
    {"MIBII1", nullptr, "IP Address Table", "/TMIB_IPAddress"},
    {"MIBII1", nullptr, "ICMP Counters", "/TMIB_ICMPCounters"},
    {"MIBII1", nullptr, "UDP Counters", "/TMIB_UDPCounters"},
    {"MIBII1", nullptr, "SNMP Counters", "/TMIB_SNMPCounters"},
    {"IFMIB1", nullptr, "General Table", "/TIFMib_LastChangeTable"},
    {"IFMIB1", nullptr, "IfX-Table", "/TIFMib_ifXEntry"},
    {"IFMIB1", nullptr, "IfStack-Table", "/TIFMib_ifStackTable"},
    {"Entity1", nullptr, "Physical Table", "/TEntityMIB_Physical"},
    {"Entity1", nullptr, "Logical Table", "/TEntityMIB_Logical"},
    {"Entity1", nullptr, "Mapping Table", "/TEntityMIB_Maping"},
    {"Bridge8021d1", nullptr, "Information ", "/TBridge_Info"},
    {"Bridge8021d1", nullptr, "Port Table", "/TBridge_Port"},
    {"SpanningTree1", nullptr, "Information", "/TBridge_STPInfo"},
    {"SpanningTree1", nullptr, "Port Table", "/TBridge_STPPort"},
    {"TransparentBridge1", nullptr, "Forwarding Table", "/TBridge_Forwarding"},
    {"TransparentBridge1", nullptr, "Static Table", "/TBridge_StaticFilter"},
    {"TransparentBridge1", nullptr, "Port Counters", "/TBridge_TpPortInfo"},
    {"RMON1", nullptr, "Statistics", "/TRmon_Statistics"},
    {"RMON1", nullptr, "History", "/TRmon_History"},
    {"RMON1", nullptr, "Alarm/Event", "/TRmon_AlarmEvent"},
    {"Bridge1", nullptr, "Basic Configure", "/TVLan_8021PConfig"},
    {"Bridge1", nullptr, "Priority Information", "/TVLan_8021DPriority"},
    {"Bridge1", nullptr, "Port Capability", "/TVLan_PortCapability"},
    {"Bridge1", nullptr, "GMRP", "/TVLan_GMRP"},
    {"Bridge1", nullptr, "GARP", "/TVLan_GARP"},
    {"VLANMgmtCtrl1", "802.1Q Bridge", "Basic Configure", "/TVLan_8021QConfig"},
    {"VLANMgmtCtrl1", "802.1Q Bridge", "Port Information", "/TVLan_PortInfo"},
    {"VLANMgmtCtrl1", "802.1Q Bridge", "Learning Constraint Information", "/TVLan_LearnConstraint"},
    {"VLANMgmtCtrl1", nullptr, "802.1Q VLAN", "/TVLan_8021QVlan"},
    {"VLANMgmtCtrl1", nullptr, "Forwarding/Filtering", "/TVLan_TpBridge8021Q"},
    {"VLANMgmtCtrl1", nullptr, "Unicast/Multicast Static Forwarding", "/TVLan_Tp8021QStatic"},
    {"TrafficStatistics1", nullptr, "802.1Q Ports  VLAN Statistics Information", "/TVLan_8021QStatistic"},
    {"TrafficStatistics1", nullptr, "802.1Q High Capacity Port VLAN Statistic Information", "/TVLan_HCStatistic"},
    {"Layer3Utilities1", nullptr, "IP Forwarding ( RFC 2096)", "/TLayer3_RIP"},
    {"Layer3Utilities1", nullptr, "RIP2 (RFC 1724)", "/TLayer3_RIP2"},
    {"Layer3Utilities1", "OSPF (RFC 1850)", "OSPF  General ", "/TLayer3_OSPF"},
    {"Layer3Utilities1", "OSPF (RFC 1850)", "Area Info", "/TLayer3_Area"},
    {"Layer3Utilities1", "OSPF (RFC 1850)", "Lsdb  Info", "/TLayer3_Lsdb"},
    {"Layer3Utilities1", "OSPF (RFC 1850)", "Host Table", "/TLayer3_Host"},
    {"Layer3Utilities1", "OSPF (RFC 1850)", "Interface Info", "/TLayer3_Interface"},
    {"Layer3Utilities1", "OSPF (RFC 1850)", "Neighbor Info", "/TLayer3_Neighbor"},
    {"Layer3Utilities1", "OSPF (RFC 1850)", "OSPF Trap", "/TLayer3_OSPFTrap"},
    {"Layer3Utilities1", nullptr, "Ip Mroute", "/TLayer3_IPM"},
    {"Layer3Utilities1", nullptr, "DVMRP", "/TLayer3_DVMRP"},
    {"Layer3Utilities1", "PIM", "PIM Info", "/TLayer3_PIM"},
    {"Layer3Utilities1", "PIM", "Rendezvous Points Info", "/TLayer3_RendezvousPoints"},
    {nullptr, nullptr, "SNMP V3 Configuration", "/TSnmpV3_Config"},
};

// The agent file's keys, in the order of their switches.
struct V3Switch {
    // Letter case matters here: "/A" and "/a", like "/P" and "/p", carry different keys. The value
    // is appended directly, with no space between.
    const char* letter;
    const char* key;
};
const V3Switch kV3Switches[] = {
    {"/I", "AgentIP"},         {"/t", "AgentPort"},    {"/v", "Version"},      {"/c", "ContextName"},
    {"/d", "ContextEngineID"}, {"/R", "GetCommStr"},   {"/W", "SetCommStr"},   {"/m", "SecurityModel"},
    {"/l", "SecurityLevel"},   {"/n", "SecurityName"}, {"/A", "AuthPassword"}, {"/P", "PrivPassword"},
    {"/a", "AuthProtocol"},    {"/p", "PrivProtocol"},
};

std::string Lower(std::string text)
{
    // The unsigned char parameter is needed because std::tolower is undefined for negative values,
    // which a plain char above 127 can have.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// A caption without its first "&".
std::string WithoutAccelerator(std::string caption)
{
    const auto amp = caption.find('&');
    if (amp != std::string::npos)
        caption.erase(amp, 1);
    return caption;
}

// Only a to z are folded (97 - 32 = 65, "a" to "A"), so the result does not depend on the locale
// and other bytes must match exactly. The size test comes first because this form of std::equal
// reads as many characters from b as a has.
bool SameIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
               return up(x) == up(y);
           });
}

std::string UserToolsFile(const std::string& resourcePath)
{
    // The folder and the file name are joined as they stand, so resourcePath has to end with its
    // separator.
    return plat::resolvePath(resourcePath + "NewMenu.ini");
}

} // namespace

// Returns the rows flat, in display order, with the nesting expressed by each row's level. With
// level 1, a group's header stands at 1, its views at 2, and the views of an inner submenu at 3.
std::vector<plat::MenuEntry> TmainForm::MibViewerMenu(int level)
{
    // The views' item names, made once ("SNMP V3 Configuration" keeps the name the menu rules know it by).
    static const std::vector<std::string> names = [] {
        // The rows hold plain pointers into these strings. The vector is static and not changed
        // after it is filled, so the pointers remain valid after the function returns.
        std::vector<std::string> out;
        // Skipping two characters drops "/T": "/TMIB_Info" becomes "View_MIB_Info".
        for (const MibView& v : kMibViews)
            out.push_back(v.group ? std::string("View_") + (v.viewSwitch + 2) : "SNMPV3DEMO1");
        return out;
    }();
    std::vector<plat::MenuEntry> rows;
    // The action gets its own copy of the switch but keeps a pointer to the form, so a menu entry
    // must not be triggered after the form is gone.
    auto view = [this, &rows](int at, std::size_t i) {
        rows.push_back({at, names[i].c_str(), kMibViews[i].caption,
                        [this, s = std::string(kMibViews[i].viewSwitch)] { RunMibViewer(s); }});
    };
    for (const MibGroup& g : kMibGroups) {
        rows.push_back({level, g.name, g.caption, {}, plat::menu::kSubmenu});
        const char* inner = nullptr;
        for (std::size_t i = 0; i < std::size(kMibViews); ++i) {
            const MibView& v = kMibViews[i];
            // One side is a string_view, so this compares the text and not the addresses of two
            // literals.
            if (!v.group || std::string_view(v.group) != g.name)
                continue;
            // An inner header is added where the inner caption differs from that of the group's
            // previous row. The three "802.1Q Bridge" rows thus share one header; if another row
            // of the group stood between them, the header would appear twice.
            if (v.inner && (!inner || std::string_view(inner) != v.inner))
                rows.push_back({level + 1, nullptr, v.inner, {}, plat::menu::kSubmenu});
            // A view without an inner submenu resets this to nullptr, which closes the inner
            // submenu for the rows that follow.
            inner = v.inner;
            view(v.inner ? level + 2 : level + 1, i);
        }
    }
    // Views without a group come last, after the submenus, and stand at the caller's own level.
    for (std::size_t i = 0; i < std::size(kMibViews); ++i)
        if (!kMibViews[i].group)
            view(level, i);
    return rows;
}

// Start failures go to the message list and do not interrupt the user with a dialog.
void TmainForm::ReportStartFailure(const std::string& program, const std::string& reason)
{
    AddMessage("Cannot start " + program + ": " + reason);
}

// Returns the address parsed and formatted anew, so callers build arguments and file names from
// that form and not from the text typed into the record. An empty result means the refusal is
// already reported and the caller has to stop.
std::string TmainForm::CheckedAddress(const CNode& node, const std::string& command)
{
    const auto address = ParseAddress(node.GetIPAddress());
    if (!address) {
        AddMessage(command + ": \"" + node.GetIPAddress() + "\" is not an IP address; nothing started");
        return {};
    }
    return FormatAddress(*address);
}

void TmainForm::StartBrowser(const std::string& target)
{
    std::string error;
    // With no browser command configured the start is not attempted, and the user sees the same
    // message as for a failed start.
    if (BrowserCommand.empty() || plat::startCommand(plat::Command::Browser, target, &error) < 0)
        plat::ShowMessage(" IE Browser Error");
}

// ---- device modules ------------------------------------------------------------------------------

void TmainForm::RunDeviceModule(const CNode& node)
{
    // The object ID serves as the name of a settings value below, so surrounding blanks would make
    // the lookup miss.
    const std::string oid = plat::Trim(node.GetSysObjectID());
    // Shared by both ways a module can be missing: no module key at all, or no usable entry for
    // this object ID. Any answer but Yes ends without opening the browser.
    auto offerDownload = [this] {
        if (plat::messageBox(kDownloadOffer, {}, plat::MsgIcon::Question, plat::MsgButtons::YesNo) != plat::mrYes)
            return;
        StartBrowser(plat::readSetting(kOrvantoKey, kHomePageValue));
    };
    if (!plat::settingKeyExists(kModuleExePathKey)) {
        offerDownload();
        return;
    }
    const auto value = plat::readSettingValue(kModuleExePathKey, oid);
    // The test for a missing value must come first, since the other two read through it. An entry
    // of another type or with empty text counts as no module.
    if (!value || value->type != plat::RegValue::Type::String || value->text.empty()) {
        offerDownload();
        return;
    }
    // Checked after the module lookup, so a device without a module gets the download offer even
    // if its address is invalid.
    const std::string address = CheckedAddress(node, "Orvanto Module");
    if (address.empty())
        return;
    const std::string program = plat::mapProgram(value->text);
    std::string error;
    if (plat::startProgram(program, {"/I" + address, "/R" + node.GetReadComm(), "/W" + node.GetWriteComm()}, {},
                           &error) < 0)
        ReportStartFailure(program, error);
}

void TmainForm::OrvantoModule1Click()
{
    // Does nothing without a selection or for a node of another type; the pointer test has to
    // precede the type test.
    if (selection_.CurrentNode && selection_.CurrentNode->GetDeviceType() == 1)
        RunDeviceModule(*selection_.CurrentNode);
}

// ---- MIB viewers ---------------------------------------------------------------------------------

std::vector<std::string> TmainForm::BuildSnmpV3Arguments(const std::string& address) const
{
    // The agent file is named after the address in lower case, for example "10.1.2.3.cfg".
    // Lowering affects only addresses that contain letters.
    const devlib::CvIni agent(plat::resolvePath(InFolder(MibFilePath, Lower(address) + ".cfg")));
    const char* section = "Program Information";
    // An empty AgentIP means there are no SNMPv3 settings for this device. RunMibViewer reads the
    // empty list as the signal to pass the community strings instead.
    if (agent.ReadString(section, "AgentIP", "").empty())
        return {};
    // The viewer programs take the SNMPv3 passwords as switches, where other local users can read
    // them while the program runs; a password the user has not set leaves its switch bare.
    std::vector<std::string> args;
    // All fourteen switches are passed in table order, including those whose key is absent. The
    // "/I" value is the file's AgentIP, not the address parameter, which only locates the file.
    for (const V3Switch& s : kV3Switches)
        args.push_back(s.letter + agent.ReadString(section, s.key, ""));
    return args;
}

void TmainForm::RunMibViewer(const std::string& viewSwitch)
{
    if (!selection_.CurrentNode)
        return;
    // Takes the text between "/T" and the first underscore. For "/TLayer3_RIP" the underscore is
    // at index 8, so substr(2, 6) gives "Layer3" and the program is "MIBs\Layer3.EXE". Without an
    // underscore the whole rest is the name. The switch needs at least two characters, or substr
    // throws.
    const auto underscore = viewSwitch.find('_');
    const std::string group =
        viewSwitch.substr(2, underscore == std::string::npos ? std::string::npos : underscore - 2);
    const std::string program = plat::mapProgram("MIBs\\" + group + ".EXE");
    const std::string address = CheckedAddress(*selection_.CurrentNode, "MIB viewer " + group);
    if (address.empty())
        return;
    std::vector<std::string> args = BuildSnmpV3Arguments(address);
    // The two sets are alternatives: the community switches are sent only if the agent file
    // supplied nothing.
    if (args.empty())
        args = {"/I" + address, "/R" + selection_.CurrentNode->GetReadComm(),
                "/W" + selection_.CurrentNode->GetWriteComm()};
    // The view follows the connection switches in both cases.
    args.push_back(viewSwitch);
    std::string error;
    if (plat::startProgram(program, args, {}, &error) < 0)
        ReportStartFailure(program, error);
}

void TmainForm::SnmpConfiguration1Click()
{
    // Tried before the selection is looked at, so a configuration window that is already open can
    // be raised with no node selected. The name equals the program name that RunMibViewer derives
    // from the switch below.
    if (plat::raiseWindow("SnmpV3CFG"))
        return;
    RunMibViewer("/TSnmpV3CFG_Config");
}

// ---- MIB tools -----------------------------------------------------------------------------------

void TmainForm::MibCompiler1Click()
{
    // A missing key ends the command silently, whereas a key without a path gets a message.
    if (!plat::settingKeyExists(kMibCompilerKey))
        return;
    const std::string path = plat::readSetting(kMibCompilerKey, kExecutePathValue);
    if (path.empty()) {
        plat::ShowMessage(" Mib Compiler Not Exist");
        return;
    }
    const std::string program = plat::mapProgram(path);
    // Testing for the file first gives the user a dialog; failures after this point go to the
    // message list.
    if (!plat::fileExists(program)) {
        plat::ShowMessage(" Mib Compiler not exist");
        return;
    }
    std::string error;
    if (plat::startProgram(program, {}, {}, &error) < 0)
        ReportStartFailure(program, error);
}

void TmainForm::MibCoplierToolButtonClick()
{
    // Unlike MibCompiler1Click, this tests neither the key nor the program file beforehand, so a
    // path that cannot be started is reported through ReportStartFailure.
    const std::string path = plat::readSetting(kMibCompilerKey, kExecutePathValue);
    if (path.empty()) {
        plat::ShowMessage(" Mib Compiler Not Exist");
        return;
    }
    const std::string program = plat::mapProgram(path);
    std::string error;
    if (plat::startProgram(program, {}, {}, &error) < 0)
        ReportStartFailure(program, error);
}

void TmainForm::MibEditorClick(MibEditorPlace place)
{
    // Only the Tools menu stays silent when the key is missing. From another place the call goes
    // on to read the path and shows the message if it is empty.
    if (place == MibEditorPlace::ToolsMenu && !plat::settingKeyExists(kMibCreatorKey))
        return;
    const std::string path = plat::readSetting(kMibCreatorKey, kExecutePathValue);
    if (path.empty()) {
        plat::ShowMessage("Mib Editor Not Exist");
        return;
    }
    const std::string program = plat::mapProgram(path);
    std::string error;
    if (plat::startProgram(program, {}, {}, &error) < 0)
        ReportStartFailure(program, error);
}

void TmainForm::MIBBrowser1Click()
{
    if (!selection_.CurrentNode)
        return;
    const std::string path = plat::readSetting(kMibBrowserKey, kExecutePathValue);
    const std::string program = path.empty() ? std::string() : plat::mapProgram(path);
    // The program is checked before the address, so a missing browser is reported first. An unset
    // path and a path to a missing file give the same message.
    if (program.empty() || !plat::fileExists(program)) {
        plat::ShowMessage("MIB Browser not exist");
        return;
    }
    const std::string address = CheckedAddress(*selection_.CurrentNode, "MIB Browser");
    if (address.empty())
        return;
    // The file name uses the canonical address, so whatever writes the list has to form the name
    // the same way. The path is passed on without testing that the file exists.
    const std::string moduleList = plat::resolvePath(MibFilePath + address + ".mbf");
    std::string error;
    // These arguments have no switches and are told apart by position. An empty community must
    // therefore remain in the list as an empty argument, or the module list would move into its
    // place.
    if (plat::startProgram(
            program,
            {address, selection_.CurrentNode->GetReadComm(), selection_.CurrentNode->GetWriteComm(), moduleList}, {},
            &error) < 0)
        ReportStartFailure(program, error);
}

// ---- telnet and the web browser -------------------------------------------------------------------

void TmainForm::Telnet1Click()
{
    // The empty target starts telnet without a host; Telnet2Click is the variant that connects to
    // the selected node.
    if (plat::startCommand(plat::Command::Telnet, {}) < 0)
        plat::ShowMessage("There are no telnet in your operating system");
}

void TmainForm::Telnet2Click()
{
    if (!selection_.CurrentNode)
        return;
    const std::string address = CheckedAddress(*selection_.CurrentNode, "Telnet");
    if (address.empty())
        return;
    if (plat::startCommand(plat::Command::Telnet, address) < 0)
        plat::ShowMessage("There are no telnet in your operating system");
}

void TmainForm::WebConfiger1Click()
{
    if (!selection_.CurrentNode)
        return;
    const std::string address = CheckedAddress(*selection_.CurrentNode, "Web Configure");
    // An empty address has already been reported by CheckedAddress, so nothing more is shown here.
    if (!address.empty())
        StartBrowser("http://" + address + "/");
}

void TmainForm::Orvanto51Help1Click()
{
    StartBrowser(HelpPath);
}

void TmainForm::ToolButton3Click()
{
    // A missing key does nothing, and a key with an empty value shows a message. This path calls
    // startCommand directly, so BrowserCommand, which StartBrowser tests, plays no part.
    if (!plat::settingKeyExists(kBrowserAppPathKey))
        return;
    if (plat::readSetting(kBrowserAppPathKey, PathValue).empty()) {
        plat::ShowMessage("No IE Browser");
        return;
    }
    std::string error;
    if (plat::startCommand(plat::Command::Browser, plat::readSetting(kOrvantoKey, kHomePageValue), &error) < 0)
        plat::ShowMessage(" IE Browser Error");
}

// ---- user tools ------------------------------------------------------------------------------------

void TmainForm::BuildUserToolMenu()
{
    // Adds either all user tools or none: the menu is changed in the last step, after every
    // section has been compared with the existing items.
    const std::string file = UserToolsFile(ResourcePath);
    if (!plat::fileExists(file)) {
        plat::ShowMessage(file + " not exist");
        return;
    }
    std::vector<std::string> sections = plat::IniFile(file).sections();
    // Two sections of one name make one item (the first one's keys are used at a click).
    std::vector<std::string> unique;
    // This comparison respects letter case, so "Ping" and "ping" both stay in the list. The order
    // of first appearance is kept and becomes the menu order.
    for (const auto& s : sections)
        if (std::find(unique.begin(), unique.end(), s) == unique.end())
            unique.push_back(s);
    for (const auto& section : unique)
        for (QAction* item : ToolsMenu->actions()) {
            // A separator is treated as the caption "-", so a section named "-" is refused as
            // well. Removing the accelerator lets "&Ping" clash with a section "ping".
            const std::string caption = item->isSeparator() ? "-" : WithoutAccelerator(plat::fromQ(item->text()));
            if (SameIgnoringAsciiCase(caption, section)) {
                plat::ShowMessage("Menu Caption " + caption + " duplicate");
                return;
            }
        }
    // The names are completed before any row takes a c_str(), because a growing vector moves its
    // strings and would leave earlier pointers dangling. Both names and unique must stay unchanged
    // until buildMenu has returned.
    std::vector<std::string> names;
    for (const auto& section : unique)
        names.push_back("UserTool_" + section);
    std::vector<plat::MenuEntry> rows;
    for (std::size_t i = 0; i < unique.size(); ++i)
        rows.push_back(
            {0, names[i].c_str(), unique[i].c_str(), [this, section = unique[i]] { UserToolMenuItemClick(section); }});
    plat::buildMenu(ToolsMenu, rows);
}

void TmainForm::UserToolMenuItemClick(const std::string& section)
{
    // The file is read anew at each click, so changed keys take effect without rebuilding the
    // menu. A section removed in the meantime makes the click do nothing.
    const std::string file = UserToolsFile(ResourcePath);
    if (!plat::fileExists(file)) {
        plat::ShowMessage(file + " not exist");
        return;
    }
    const plat::IniFile ini(file);
    if (!ini.sectionExists(section))
        return;
    const std::string name = ini.readString(section, "ApplicationName");
    const std::string folder = ini.readString(section, "ApplicationPath");
    const std::string parameters = ini.readString(section, "Parameters");
    const std::string path = folder + "\\" + name;
    const std::string program = plat::mapProgram(path);
    // The name is tested by itself because path contains at least the backslash and so is not
    // empty even when both keys are.
    if (name.empty() || !plat::fileExists(program)) {
        plat::ShowMessage(path + " not exist");
        return;
    }
    // The parameter line is split into separate arguments here, once, and handed over as a list.
    if (plat::startProgram(program, plat::splitCommand(parameters)) < 0)
        plat::ShowMessage("User plug application error");
}

void TmainForm::Test1Click()
{
    BuildUserToolMenu();
}

} // namespace netmgr
