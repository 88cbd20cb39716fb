/*
 * Runs the main window for one switch: it checks the start arguments, opens the SNMP session,
 * reads two lists, embeds the front panel and wires the menus. The constructor does this through
 * FormCreate, whose steps depend on their order, since the lists and the panel read the switch
 * through the session and report to the status bar made before them. CreateMainForm shows the
 * window only if FormCreate reached its end. After that, menu clicks either open a settings form
 * that refers back to this window, or go through RunModule and GetModuleCommandLine to start a
 * separate program with the same address and communities.
 */
#include "Vsm7422MainForm.h"

#include "Vsm7422Forms.h"
#include "Vsm7422PanelFormUnit.h"
#include "Vsm7422Tables.h"
#include "aboutVSM7422.h"

#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/core/CvStatus.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/Menus.h>
#include <plat/MessageWindow.h>
#include <plat/Paths.h>
#include <plat/Process.h>
#include <plat/Registry.h>
#include <plat/WindowDirectory.h>

#include <QAction>
#include <QApplication>
#include <QScrollArea>

#include <algorithm>
#include <chrono>

namespace vsm7422 {

// Set by the constructor before FormCreate runs, and cleared by the destructor only while it still
// points at the window being destroyed.
TMain_Form* Main_Form = nullptr;

namespace {

// The items that start another program, by item name: the form switch each sends.
struct ModuleItem {
    // Has to equal a name in kMenus letter for letter: FormCreate looks the action up by it and
    // passes over an item it cannot find.
    const char* item;
    // The text between "/T" and the first "_" selects the executable, and the whole switch is also
    // passed on as an argument. One program can so serve several items: "/TRmon_History" and
    // "/TRmon_Statistics" both lead to Rmon.EXE.
    const char* formSwitch;
};

// Similar names lead to different programs: BasicConfigure1 starts a Brantel form, BasicConfigure2
// and BasicConfigure two VLan forms. Items that open a window of this module are not listed here
// but get their handlers one by one in FormCreate; an item present in both places would run both
// handlers on one click.
const ModuleItem kModuleItems[] = {
    {"BasicInfo1", "/TBrantel_BasicInfo"},
    {"BasicConfigure1", "/TBrantel_BasicConf"},
    {"IPConfig1", "/TBrantel_IPConf"},
    {"MibTrap1", "/TBrantel_Trap"},
    {"PortTrunk1", "/TBrantel_PortTrunk"},
    {"PortMirror1", "/TBrantel_PortMirror"},
    {"IGMPControlTable1", "/TBrantel_IGMP"},
    {"IGMPQuery1", "/TBrantel_IGMPQueryInfo"},
    {"GeneralTable1", "/TIFMib_LastChangeTable"},
    {"IFXTable1", "/TIFMib_ifXEntry"},
    {"IfStackTable1", "/TIFMib_ifStackTable"},
    {"PhysicalTable1", "/TEntityMIB_Physical"},
    {"LogicalTable1", "/TEntityMIB_Logical"},
    {"Mapping1", "/TEntityMIB_Maping"},
    {"dot3Statistics1", "/TEthernetLike_dot3StatsTable"},
    {"Information3", "/TMIB_Info"},
    {"IfTable1", "/TMIB_IFTable"},
    {"IFCounter1", "/TMIB_IFCounters"},
    {"IPCounters1", "/TMIB_IPCounters"},
    {"IPRouting1", "/TMIB_IPRouting"},
    {"IPAddressTable1", "/TMIB_IPAddress"},
    {"ICMPCounters1", "/TMIB_ICMPCounters"},
    {"UDPCounters1", "/TMIB_UDPCounters"},
    {"SNMPCounters1", "/TMIB_SNMPCounters"},
    {"Information1", "/TBridge_Info"},
    {"PortTable1", "/TBridge_Port"},
    {"Information2", "/TBridge_STPInfo"},
    {"PortTable2", "/TBridge_STPPort"},
    {"ForwardingTable1", "/TBridge_Forwarding"},
    {"StaticTable1", "/TBridge_StaticFilter"},
    {"PortCounters1", "/TBridge_TpPortInfo"},
    {"BasicConfigure2", "/TVLan_8021PConfig"},
    {"PriorityInformation1", "/TVLan_8021DPriority"},
    {"GMRP1", "/TVLan_GMRP"},
    {"GVRP1", "/TVLan_GARP"},
    {"PortCapbility1", "/TVLan_PortCapability"},
    {"BasicConfigure", "/TVLan_8021QConfig"},
    {"PortsInfo1", "/TVLan_PortInfo"},
    {"N8021QVLAN1", "/TVLan_TpBridge8021Q"},
    {"StaticVLANEntry1", "/TVLan_8021QVlan"},
    {"UnicastMulticastStaticFilterTable1", "/TVLan_Tp8021QStatic"},
    {"Statistics1", "/TRmon_Statistics"},
    {"History1", "/TRmon_History"},
    {"AlarmEvent1", "/TRmon_AlarmEvent"},
};

// The menus of the form design.
using namespace plat::menu;
// The leading number is the depth: an entry belongs to the nearest one above it that is a level
// higher, so BasicConfigure (3) sits under N8021QBridge1 (2), N8021Q1 (1) and VLAN (0). Captions
// may repeat but names may not, because handlers are attached by name; hence Information1 to
// Information3 for three items captioned "Information". The kHidden entries have handlers assigned
// in FormCreate like the others.
const plat::MenuEntry kMenus[] = {
    {0, nullptr, "Configuration", {}, kSubmenu},
    {1, "Basic1", "Basic ", {}, kSubmenu},
    {2, "BasicInfo1", "Basic Info"},
    {2, "BasicConfigure1", "Basic Configure"},
    {2, "IPConfig1", "IP Configure"},
    {2, "MibTrap1", "Trap Receiver"},
    {2, "N1", "-"},
    {2, "PortTrunk1", "Port Trunk"},
    {2, "PortMirror1", "Port Mirror"},
    {2, "IGMPControlTable1", "IGMP Control Table"},
    {2, "IGMPQuery1", "IGMP Query Information"},
    {2, "IGMPInformation1", "IGMP Information ", {}, kHidden},
    {1, "IFMIB1", "IF-MIB", {}, kSubmenu},
    {2, "GeneralTable1", "General Table"},
    {2, "IFXTable1", "IfX Table"},
    {2, "IfStackTable1", "IfStack Table"},
    {1, "Entity1", "Entity", {}, kSubmenu},
    {2, "PhysicalTable1", "Physical Table"},
    {2, "LogicalTable1", "Logical Table"},
    {2, "Mapping1", "Mapping"},
    {1, "N2", "-"},
    {1, "dot3Statistics1", "dot3 Statistics"},
    {1, "N3", "-"},
    {1, "SaveChanges1", "Save Changes"},
    {1, "Reset2", "Reset"},
    {0, nullptr, "MIB II", {}, kSubmenu},
    {1, "Information3", "Information"},
    {1, "N4", "-"},
    {1, "IfTable1", "IF Table"},
    {1, "IFCounter1", "IF Counters"},
    {1, "N5", "-"},
    {1, "IPCounters1", "IP Counters"},
    {1, "IPRouting1", "IP Routing"},
    {1, "IPAddressTable1", "IP Address Table"},
    {1, "N6", "-"},
    {1, "ICMPCounters1", "ICMP Counters"},
    {1, "UDPCounters1", "UDP Counters"},
    {1, "SNMPCounters1", "SNMP Counters"},
    {0, nullptr, "Bridge", {}, kSubmenu},
    {1, "N8021d1", "802.1d ", {}, kSubmenu},
    {2, "Information1", "Information"},
    {2, "PortTable1", "Port Table"},
    {1, "SpanningTree1", "Spanning Tree", {}, kSubmenu},
    {2, "Information2", "Information"},
    {2, "PortTable2", "Port Table"},
    {1, "TransparentBridge1", "Transparent Bridge", {}, kSubmenu},
    {2, "ForwardingTable1", "Forwarding Table", {}, kHidden},
    {2, "StaticTable1", "Static Table", {}, kHidden},
    {2, "PortCounters1", "Port Counters"},
    {0, nullptr, "VLAN", {}, kSubmenu},
    {1, "N8021P1", "802.1P", {}, kSubmenu},
    {2, "BasicConfigure2", "Basic Configure"},
    {2, "PriorityInformation1", "Priority Information"},
    {2, "GMRP1", "GMRP"},
    {2, "GVRP1", "GARP"},
    {2, "PortCapbility1", "Port Capability"},
    {1, "N8021Q1", "802.1Q", {}, kSubmenu},
    {2, "N8021QBridge1", "802.1Q Bridge", {}, kSubmenu},
    {3, "BasicConfigure", "Basic Configure"},
    {3, "PortsInfo1", "Ports Information"},
    {2, "N8021QVLAN1", "Forwarding/Filtering"},
    {2, "StaticVLANEntry1", "802.1Q VLAN "},
    {2, "UnicastMulticastStaticFilterTable1", "Unicast/Multicast Static Filtering "},
    {0, nullptr, "RMON", {}, kSubmenu},
    {1, "Statistics1", "Statistics"},
    {1, "History1", "History"},
    {1, "AlarmEvent1", "Alarm/Event"},
    {0, nullptr, "Advanced Configurartion", {}, kSubmenu},
    {1, "General1", "General"},
    {1, "DeviceManagement1", "Device Management", {}, kSubmenu},
    {2, "DeviceInformation1", "Device Information"},
    {2, "DeviceControl1", "Device Control"},
    {1, "BandwidthManagement1", "Bandwidth Management", {}, kSubmenu},
    {2, "IngrPortBwControl1", "IngrPortBwControl"},
    {2, "EgressPortBwControl1", "EgressPortBwControl"},
    {1, "PortManagement1", "Port Management", {}, kSubmenu},
    {2, "PortInformation1", "Port Information Table"},
    {2, "PortControl1", "Port Control Table"},
    {1, "CosManagement1", "Cos Management"},
    {1, "PortLockManagement1", "Port Security Management"},
    {1, "DiffServSetting1", "DiffServ Settings"},
    {0, nullptr, "Help", {}, kSubmenu},
    {1, "About1", "About"},
};

} // namespace

// Leaves either a complete window or, when the arguments are refused, an empty one with Started()
// false. The constructor cannot return that result, so a caller has to ask for it before showing
// the window.
TMain_Form::TMain_Form(const modules::ModuleArguments& args)
    : DeviceName(args.name), ReadCommunity(args.readCommunity), WriteCommunity(args.writeCommunity)
{
    // Inherited, so it cannot stand in the initialiser list beside the class's own members.
    // FormCreate tests it first and has to find it set.
    AgentAddress = args.address;
    setObjectName("Main_Form");
    setBorderStyle(plat::bsSingle);
    setBorderIcons(plat::biSystemMenu | plat::biMinimize);
    Main_Form = this;
    // Closing hides the window once FormClose has dealt with the other programs. The object and
    // its session live on until the window is deleted.
    OnClose = [this](QObject*, plat::CloseAction& action) {
        FormClose();
        action = plat::caHide;
    };
    FormCreate();
}

// Also runs for a window whose start was refused; Panel and About are then still null and deleting
// them does nothing.
TMain_Form::~TMain_Form()
{
    // As a child of the scroll box the panel would be destroyed anyway, but only after this body.
    // Deleting it here ends its polling LED controls while the session still exists. Qt takes a
    // deleted child off its parent's list, so it is not deleted twice.
    delete Panel;
    delete About;
    if (Main_Form == this)
        Main_Form = nullptr;
    std::fill(ReadCommunity.begin(), ReadCommunity.end(), '\0');
    std::fill(WriteCommunity.begin(), WriteCommunity.end(), '\0');
    devlib::DestroySnmpSession();
}

// Gives null for a name that buildMenu did not enter, which callers have to check.
QAction* TMain_Form::Menu(const std::string& name) const
{
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

void TMain_Form::FormCreate()
{
    // 1, 2. The command line.
    if (AgentAddress.empty() || ReadCommunity.empty() || WriteCommunity.empty()) {
        // Nothing but the bare window exists at this point and started_ stays false, so
        // CreateMainForm deletes the window once the message has been shown.
        plat::ShowMessage(modules::kOnlyFromManagerMessage);
        return;
    }
    // Fills menus_ for the on() calls further down; before this, Menu() finds nothing.
    plat::buildMenu(menuBar(), kMenus, &menus_);
    MainScrollBox = new QScrollArea(client());
    MainScrollBox->setObjectName("MainScrollBox");
    MainScrollBox->setFrameShape(QFrame::NoFrame);
    MainScrollBox->setGeometry(0, 0, 686, 132);
    // Made without a parent because setWidget hands it to the scroll area, which owns it from then
    // on. Its fixed size is that of the front panel, so a smaller scroll area would scroll rather
    // than shrink the picture.
    QWidget* box = new QWidget;
    MainScrollBox->setWidget(box);
    box->resize(686, 132);
    StatusBar = new plat::StatusBar(this);
    StatusBar->setObjectName("StatusBar");
    // Panel 0 takes the messages of the lists, the front panel, the commands and the program
    // search, so it has to exist before any of them is set up.
    StatusBar->addPanel(-1);
    setStatusBar(StatusBar);
    setClientSize(686, 132);
    // The lists serve as tables in memory, not as something to look at: they share one place at
    // the top left, and the front panel added to the same box later lies over the visible ones.
    // The two hidden lists are kept in no member and can be reached only by object name.
    auto list = [box](const char* name, bool hidden) {
        auto* lv = new plat::ListView(box);
        lv->setObjectName(name);
        lv->setViewStyle(plat::vsReport);
        lv->setGeometry(0, 0, 300, 120);
        lv->setVisible(!hidden);
        return lv;
    };
    LV_Dscp = list("LV_Dscp", false);
    LV_Tos = list("LV_Tos", false);
    list("LV_PortInfo", true);
    list("LV_PortTrunk", true);

    // 3. The session, with the status texts of this module.
    devlib::CvSessionTraits traits;
    traits.statusTexts = devlib::kManagerStatusTexts;
    // Has to come before the first Refresh below and before the front panel, whose constructor
    // already reads from the switch.
    devlib::CreateSnmpSession(AgentAddress, ReadCommunity, WriteCommunity, traits);

    // 4. The caption.
    setCaption("VSM-7422:" + AgentAddress);

    // 5. The DSCP and TOS lists, each read to its end.
    auto readList = [this](plat::ListView* lv, devlib::OidDescriptor* table, const char* name) {
        auto* control = new devlib::CvSnmpOIDsListviewControl(this, this);
        control->setObjectName(name);
        control->Attach(lv, table, devlib::CV_MODE_TABLE, 0);
        // The control's name picks the status label: "DscpListControl" gives "Dscp Ctrl", any
        // other name "Tos Ctrl". A third list read this way would need a label of its own.
        control->SetStatusTarget(std::string(name) == "DscpListControl" ? "Dscp Ctrl" : "Tos Ctrl", StatusBar->panel(0),
                                 nullptr);
        control->Refresh(1);
        // Holds start-up until this list's read has ended, so the two lists are read one after the
        // other. The result is not examined: a failed read does not stop the window from opening.
        control->Wait(1, 0);
        return control;
    };
    DscpListControl = readList(LV_Dscp, DscpOIDs, "DscpListControl");
    TosListControl = readList(LV_Tos, TosOIDs, "TosListControl");

    // 6. The front panel over the whole scroll box.
    Panel = new TVsm7422PanelForm(StatusBar->panel(0), [this] { OpenPortInfoForm(*this); });
    // The panel is created as a window of its own; Qt::Widget turns it into a plain child of the
    // box. Qt hides a widget when its parent changes, so show() has to follow.
    Panel->setParent(box, Qt::Widget);
    Panel->move(0, 0);
    Panel->resize(box->size());
    Panel->show();

    // 7, 8. The save and reset commands.
    auto command = [this](devlib::OidDescriptor* table, const char* name) {
        // Only prepares the control. The value to write and the Apply that sends it come from the
        // click handlers, after the user has confirmed.
        auto* control = new devlib::CvSnmpOIDsVisualControl(qApp, this);
        control->setObjectName(name);
        control->Bind(table, devlib::CV_MODE_SCALAR, 0);
        control->SetFlags(devlib::CV_FLAG_SCALAR0 | devlib::CV_FLAG_OKBOX);
        return control;
    };
    SaveControl = command(SaveConfigOIDs, "SaveControl");
    ResetControl = command(SystemResetOIDs, "ResetControl");

    // Attaches a handler to a menu item by name. A name without an action is passed over without a
    // message, so a misspelt one shows up only as an item that does nothing.
    auto on = [this](const char* name, std::function<void()> handler) {
        if (QAction* a = Menu(name))
            QObject::connect(a, &QAction::triggered, this, std::move(handler));
    };
    on("SaveChanges1", [this] { SaveChanges1Click(); });
    on("Reset2", [this] { Reset2Click(); });
    on("About1", [this] { About1Click(); });
    // The form keeps a reference to this window as its TSwitchWindow, not a copy, so the window
    // has to outlive each form opened here.
    on("General1", [this] { OpenForm(BWGeneralForm, *this); });
    on("DeviceInformation1", [this] { OpenForm(DeviceInfoForm, *this); });
    on("DeviceControl1", [this] { OpenForm(DeviceCtrlForm, *this); });
    on("IngrPortBwControl1", [this] { OpenForm(BWIngrPortForm, *this); });
    on("EgressPortBwControl1", [this] { OpenForm(BWEgressPortForm, *this); });
    on("PortInformation1", [this] { OpenForm(PortInfoForm, *this); });
    on("PortControl1", [this] { OpenForm(PortFlowCtrlForm, *this); });
    on("CosManagement1", [this] { OpenForm(CosForm, *this); });
    on("PortLockManagement1", [this] { OpenForm(PortLockForm, *this); });
    on("DiffServSetting1", [this] { OpenForm(DiffForm, *this); });
    on("IGMPInformation1", [this] { OpenForm(IgmpInfoForm, *this); });
    for (const ModuleItem& m : kModuleItems) {
        const std::string formSwitch = m.formSwitch;
        on(m.item, [this, formSwitch] { RunModule(formSwitch); });
    }
    // Reached only when every step above has run; CreateMainForm takes a window without this mark
    // for a failed start.
    started_ = true;
}

void TMain_Form::FormClose()
{
    // Every running Brantel is asked to close until none is left, for 10 s at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBrantelCloseLimitMs);
    for (;;) {
        bool found = false;
        for (const plat::RemoteWindow& w : plat::listWindows()) {
            // The title is the only test, so programs started for another switch are asked to
            // close as well.
            if (QString::fromStdString(w.title).compare(kBrantelWindowTitle, Qt::CaseInsensitive) != 0)
                continue;
            // Also set for a window that was asked before: one that stays open is asked again on
            // each pass.
            found = true;
            plat::closeWindow(w);
        }
        // Tested after the pass, so at least one round of requests goes out whatever the time.
        // When the user's session is ending, the loop stops here instead of holding that up for
        // the rest of the 10 s.
        if (!found || std::chrono::steady_clock::now() >= deadline || plat::sessionEnding())
            return;
        // Give the windows time to go before they are looked for again.
        plat::waitForEvents(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(200)),
                            [] { return false; });
    }
}

// Any answer but OK, closing the box included, returns before the control is touched, so nothing
// is sent to the switch.
void TMain_Form::SaveChanges1Click()
{
    if (plat::messageBox("Are you sure?", "Save Change into Device", plat::MsgIcon::Information,
                         plat::MsgButtons::OkCancel) != plat::mrOk)
        return;
    SaveControl->SetTimeout(3000);
    // Supplies the value for row 0 of the bound table, so it has to come before Apply. The control
    // is the one made in FormCreate and is used again for each save.
    SaveControl->SetCommand(0, "set");
    SaveControl->Apply(1, 0, 0);
    SaveControl->SetStatusTarget("Save...", StatusBar->panel(0), nullptr);
}

// Works like SaveChanges1Click with its own control and command, and afterwards points the session
// at the agent again.
void TMain_Form::Reset2Click()
{
    if (plat::messageBox("Are you sure?", "Resetting Device", plat::MsgIcon::Information, plat::MsgButtons::OkCancel) !=
        plat::mrOk)
        return;
    ResetControl->SetTimeout(3000);
    ResetControl->SetCommand(0, "cold-start");
    ResetControl->Apply(1, 0, 0);
    ResetControl->SetStatusTarget("reset...", StatusBar->panel(0), nullptr);
    // The address is still the one the window was started with; resetting does not make the module
    // look for the switch elsewhere.
    devlib::SetSessionAgent(AgentAddress);
    setCaption("VSM-7422 : " + AgentAddress);
}

void TMain_Form::About1Click()
{
    // On the first click About is null and the delete does nothing; later it removes the former
    // window before a new one takes its place.
    delete About;
    About = new TAboutVSM7422Form();
    About->showForm();
}

// Looks for an installation under three registry keys in turn. The first key that opens decides:
// if its path value is empty, the status bar says so and the later keys are not tried. The
// arguments are filled in either way, so a caller has to test the program, not the arguments.
TMain_Form::ModuleCommandLine TMain_Form::GetModuleCommandLine(const std::string& formSwitch)
{
    ModuleCommandLine line;
    line.arguments = {"/I" + AgentAddress, "/R" + ReadCommunity, "/W" + WriteCommunity, formSwitch};
    // The module is the switch's text from its third character up to the first "_".
    const size_t start = std::min<size_t>(2, formSwitch.size());
    // For "/TBrantel_BasicInfo" start is 2 and end 9, which gives the 7 characters "Brantel" and
    // so "Brantel.EXE". Without a "_" the rest of the switch is the module; a switch shorter than
    // two characters gives an empty one, as start is capped at its length.
    const size_t end = formSwitch.find('_', start);
    const std::string module = formSwitch.substr(start, end == std::string::npos ? end : end - start);
    const std::string exe = module + ".EXE";
    auto say = [this](const char* message) { StatusBar->panel(0)->setText(message); };
    std::string path;
    try {
        plat::Registry reg;
        const std::string appPaths = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
        // In this branch Brantel is the exception: its place comes from the IconPath key, though
        // the root still has to be non-empty to get that far. The other modules lie below the
        // root.
        if (reg.openKeyReadOnly(appPaths + "orvanto51.exe")) {
            const std::string root = reg.readString("Path");
            if (root.empty()) {
                say("Orvanto5.1 Error Path!");
            } else if (module != "Brantel") {
                path = root + "\\Orvanto\\5.1\\Bin\\MIBs\\" + exe;
            } else if (reg.openKeyReadOnly("\\SOFTWARE\\Corvane\\Modules\\IconPath")) {
                // The value's name is an object identifier used as plain text. The two ".." steps
                // drop the last two parts of the value: D:\A\B\C leads to D:\A\Brantel.EXE.
                const std::string icon = reg.readString("1.3.6.1.4.1.32473.10.36.1.11");
                if (!icon.empty())
                    path = icon + "\\..\\..\\" + exe;
                else
                    say("No EXE File");
            } else {
                say("No EXE File");
            }
        } else if (reg.openKeyReadOnly(appPaths + "orvanto5.exe")) {
            const std::string root = reg.readString("Path");
            if (root.empty())
                say("Orvanto5 Error Path!");
            else if (module == "Brantel" || module == "VLan")
                path = root + "\\Bin\\Modules\\Vsm7422\\" + exe;
            else
                path = root + "\\Bin\\MIBs\\" + exe;
        } else if (reg.openKeyReadOnly("\\SOFTWARE\\Hewlett-Packard\\OpenView")) {
            const std::string root = reg.readString("OV_PATH");
            // Compared with case, so the spelling has to match the switches. Each module named in
            // kModuleItems is in this list; "\Bin\" is left for a switch that comes from
            // elsewhere.
            static const char* const kOwnModules[] = {"Brantel", "EntityMIB", "EthernetLike", "IFMib",
                                                      "MIB",     "Bridge",    "VLan",         "Rmon"};
            const bool own = std::find(std::begin(kOwnModules), std::end(kOwnModules), module) != std::end(kOwnModules);
            if (root.empty())
                say("OpenView Error Path!");
            else
                path = root + (own ? "\\corvane_ems\\Vsm7422\\" : "\\Bin\\") + exe;
        } else {
            say("No Path!");
        }
    } catch (const std::exception&) {
        // A store that cannot be read ends the search with the path as far as it got.
    }
    // An empty path is not resolved, so that the program stays empty and RunModule can tell that
    // nothing was found.
    if (!path.empty())
        line.program = plat::mapProgram(plat::resolvePath(path));
    return line;
}

void TMain_Form::RunModule(const std::string& formSwitch)
{
    const ModuleCommandLine line = GetModuleCommandLine(formSwitch);
    if (line.program.empty())
        return; // the status bar says why
    // The file is looked for first, and a start is tried only if it is there. A negative result of
    // startProgram means the start failed; both cases give the same message.
    if (!plat::fileExists(line.program) || plat::startProgram(line.program, line.arguments) < 0)
        StatusBar->panel(0)->setText("No EXE File");
}

// The caller gets a window that is already shown and has to delete it in the end, since closing
// merely hides it. Null means that the user has already seen the message about the missing
// arguments.
TMain_Form* CreateMainForm(const modules::ModuleArguments& args)
{
    auto* window = new TMain_Form(args);
    if (!window->Started()) {
        delete window;
        return nullptr;
    }
    window->showForm();
    return window;
}

} // namespace vsm7422
