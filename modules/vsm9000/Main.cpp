/*
 * Builds the main window over one SNMP session, shows the chassis as a column of panels and opens
 * the settings forms from its menus. The constructor runs the whole start-up, and CreateMainForm
 * discards the window if that stopped early. Reads pass through global descriptor rows: a control
 * refreshes, the code waits, then takes the values with valueOf before the next read replaces
 * them. BuildChassisView fills the slot state, the port list and the panels, and the chassis
 * panel's polling reports to OnChassisLedResult. Repeated timeouts there start Timer1, which
 * probes the agent and rebuilds the view once it answers.
 */
#include "Main.h"

#include "About.h"
#include "ChassisTables.h"
#include "FormConventions.h"
#include "Igmpforms.h"
#include "Ipinterface.h"
#include "MacFilter.h"
#include "MacVlanForms.h"
#include "MibCapability.h"
#include "Panels.h"
#include "PortBaseDefaultEntry.h"
#include "PortBaseStaticEntry.h"
#include "Portconfig.h"
#include "Portstatistics.h"
#include "Q802Tables.h"
#include "STPPortSet.h"
#include "STPSet.h"
#include "Sniff.h"
#include "StaticForward.h"
#include "Systemconfig.h"
#include "Trapmanager.h"
#include "Trunkex.h"
#include "VlanMode.h"
#include "Vlanport.h"

#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <devlib/controls/CvTimer.h>
#include <devlib/profile/CvSnmpDevicePanelStacker.h>
#include <devlib/profile/OlderProfile.h>
#include <modules/common/ModuleStart.h>
#include <plat/Dialogs.h>
#include <plat/ListView.h>
#include <plat/Menus.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>

namespace vsm9000 {

using namespace devlib;

// Set by the constructor before FormCreate, so code that runs during start-up already finds the
// window.
TMain* Main = nullptr;

// A settings form opened from this window's menus: owned by the application, for this window.
template <typename T>
void ShowSettingsForm()
{
    // Main is read when the menu item fires, not when it is connected, so the form gets the window
    // of that moment.
    ShowSettingsForm<T>(nullptr, Main);
}

namespace {

constexpr const char* kDefaultName = "VSM9000";
constexpr int kMainWidth = 630;

using namespace plat::menu;
// The first number is the nesting level: STPParameter1 at level 2 sits under STPSettings1 at level
// 1. The names become the keys of menus_ and must match those used in FormCreate and
// kVlanItemNames; the top-level entries have none.
const plat::MenuEntry kMenus[] = {
    {0, nullptr, "&Configuration", {}, kSubmenu},
    {1, "Configuration2", "Configuration"},
    {1, "MIBCapability1", "MIB Capability"},
    {1, "IPInterface1", "IP Interface"},
    {1, "Port_Info", "Port Information"},
    {1, "PortMirroring1", "Port Mirroring"},
    {1, "TrapReceiver1", "Trap Receiver"},
    {1, "CM_StaticForwarding", "Static Forwarding"},
    {1, "CM_MACFiltering", "MAC Filtering"},
    {1, "PortTrunking1", "Port Trunking"},
    {1, "N1", "-"},
    {1, "STPSettings1", "STP Settings", {}, kSubmenu},
    {2, "STPParameter1", "STP Parameter Settings "},
    {2, "STPPortControlTable1", "STP Port Control Table"},
    {1, "IGMPSettings1", "IGMP Settings", {}, kSubmenu},
    {2, "CM_IGMPInformationTable", "Current IGMP Information Table"},
    {2, "CM_IGMPSet", "Device IGMP Control Settings "},
    {2, "CM_IGMPControlTable", "VLAN IGMP Control Table"},
    {2, "CM_IGMPQueryInfo", "IGMP Query Information Table  "},
    {0, nullptr, "&VLAN", {}, kSubmenu},
    {1, "VLANConfiguration1", "VLAN Configuration"},
    {1, "CM_MACBasedVLANs", "MAC-Based VLAN"},
    {1, "N8021QVLAN1", "802.1Q VLAN"},
    {1, "CM_PortBasedVLANs", "Port-Based VLAN", {}, kSubmenu},
    {2, "DefaultVLANEntryInformation1", "Default VLAN Entry Information"},
    {2, "StaticVLANEntry1", "Static VLAN Entry Table"},
    {0, nullptr, "&Monitor", {}, kSubmenu},
    {1, "PortTraffics1", "Port Traffic"},
    {1, "PortAnalysis1", "Port Analysis"},
    {1, "PortErrors1", "Port Errors"},
    {0, nullptr, "&Reset", {}, kSubmenu},
    {1, "SaveChanges1", "Save Changes"},
    {1, "Reset2", "Reset"},
    {0, nullptr, "&Help", {}, kSubmenu},
    {1, "Help2", "Help"},
    {1, "About1", "About"},
};

// The items the VLAN mode decides, and their state per mode.
const char* const kVlanItemNames[6] = {"CM_MACBasedVLANs",    "N8021QVLAN1",         "CM_PortBasedVLANs",
                                       "CM_IGMPControlTable", "CM_StaticForwarding", "CM_MACFiltering"};
// One VLAN mode; on[i] is the enabled state of the item kVlanItemNames[i], so both lists must keep
// the same order.
struct VlanModeItems {
    const char* mode;
    bool on[6];
};
// The mode texts are compared for equality with the value read from the agent, so their spelling
// matters. For IEEE802.1Q the second and fourth flags are set: N8021QVLAN1 and CM_IGMPControlTable
// are enabled and the other four items are disabled.
const VlanModeItems kVlanModeItems[] = {
    {"Disable", {false, false, false, false, true, true}},
    {"MAC-base", {true, false, false, false, true, true}},
    {"IEEE802.1Q", {false, true, false, true, false, false}},
    {"Port-base", {false, false, true, true, false, false}},
};

// Gives 0 for text without a leading number, so an empty value counts as 0 in the callers; "12
// ports" would give 12.
int leadingInt(const std::string& text)
{
    return std::atoi(text.c_str());
}

const std::string& valueOf(const OidDescriptor& row)
{
    return RowValue(row);
}

} // namespace

TMain::TMain(const modules::ModuleArguments& args)
    : DeviceName(args.name), ReadCommunity(args.readCommunity), WriteCommunity(args.writeCommunity)
{
    // This member is inherited, so it cannot be set in the initializer list. FormCreate needs it,
    // as it does the two communities.
    AgentAddress = args.address;
    setObjectName("Main");
    setCaption("Main");
    setBorderStyle(plat::bsSingle);
    setBorderIcons(plat::biSystemMenu | plat::biMinimize);
    Main = this;
    FormCreate();
}

// Also runs after a start-up that stopped early, when Stacker is still null.
TMain::~TMain()
{
    // The panels and their LED reads go before the session.
    if (Stacker)
        Stacker->Clear();
    delete Stacker;
    if (Main == this)
        Main = nullptr;
    // The community strings are overwritten in place before the members are destroyed, so nothing
    // after this point may use them.
    std::fill(ReadCommunity.begin(), ReadCommunity.end(), '\0');
    std::fill(WriteCommunity.begin(), WriteCommunity.end(), '\0');
    DestroySnmpSession();
}

// Returns null for an unknown name. The connecting helpers in FormCreate check for that; the code
// that enables and disables items does not, so the names it uses have to exist in kMenus.
QAction* TMain::Menu(const std::string& name) const
{
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

// Runs once, from the constructor. The order matters: menus and widgets, then the session, then
// the controls, then the first reads. started_ is set at the very end, so an earlier return marks
// the start-up as failed.
void TMain::FormCreate()
{
    RebuildReady = false;
    if (AgentAddress.empty() || ReadCommunity.empty() || WriteCommunity.empty()) {
        plat::ShowMessage(modules::kOnlyFromManagerMessage);
        return;
    }
    if (DeviceName.empty())
        DeviceName = kDefaultName;
    setCaption(Title());

    plat::buildMenu(menuBar(), kMenus, &menus_);
    // The top-level entries have no name to look up, so they are matched by caption, ampersand
    // included; a changed caption in kMenus must be changed here too. Both menus hold items that
    // depend on the VLAN mode, so the mode is read again each time one of them opens.
    for (QAction* top : menuBar()->actions()) {
        const QString text = top->text();
        if (top->menu() && (text == "&Configuration" || text == "&VLAN"))
            QObject::connect(top->menu(), &QMenu::aboutToShow, this, [this] { UpdateVlanMenus(); });
    }
    // These three stay disabled until UpdateVlanMenus has read a mode it knows. The other
    // mode-dependent items start as the menu was built.
    for (const char* name : {"CM_MACBasedVLANs", "N8021QVLAN1", "CM_PortBasedVLANs"})
        Menu(name)->setEnabled(false);
    MainScrollBox = new QScrollArea(client());
    MainScrollBox->setObjectName("MainScrollBox");
    MainScrollBox->setFrameShape(QFrame::NoFrame);
    MainScrollBox->setWidgetResizable(false);
    column_ = new QWidget;
    column_->setObjectName("Column");
    MainScrollBox->setWidget(column_);
    // A click on the bare column raises the pressed port button, as a click on a panel's picture
    // does.
    plat::events(column_).OnClick = [this](QObject*) { ReleasePortButton(nullptr); };
    LV_TrunkCheck = new plat::ListView(column_);
    LV_TrunkCheck->setObjectName("LV_TrunkCheck");
    LV_TrunkCheck->setVisible(false);

    CreateSnmpSession(AgentAddress, ReadCommunity, WriteCommunity, OlderSessionTraits());
    SlotReader = new CvSnmpOIDsControl(this, this);
    SlotReader->Bind(ChassisSlotOIDs, CV_MODE_SCALAR, 0);
    PortCountReader = new CvSnmpOIDsControl(this, this);
    PortCountReader->Bind(ChassisPortCountOIDs, CV_MODE_SCALAR, 0);
    InfoReader = new CvSnmpOIDsControl(this, this);
    InfoReader->Bind(ChassisInfoOIDs, CV_MODE_SCALAR, 0);
    InfoReader->SetFlags(CV_FLAG_ALLOID | CV_FLAG_SCALAR0);
    // Created stopped: it runs only between a loss of contact seen by OnChassisLedResult and the
    // next successful rebuild.
    Timer1 = std::make_unique<CvTimer>([this] { Timer1Timer(); });
    Timer1->setInterval(1000);
    Timer1->stop();
    Stacker = new CvSnmpDevicePanelStacker(nullptr, column_, this);
    ModuleReader = new CvSnmpOIDsControl(this, this);
    ModuleReader->Bind(ChassisModuleOIDs, CV_MODE_TABLE, 0);
    // A module row is identified by two numbers, the same pair that AddModulePanel joins into the
    // panel's instance.
    ModuleReader->SetIndexCount(2);
    TrunkCheckList = new CvSnmpOIDsListviewControl(this, this);
    TrunkCheckList->Attach(LV_TrunkCheck, TrunkCheckOIDs, CV_MODE_TABLE, 0);
    TrunkCheckList->SetFlags(CV_FLAG_QUIET_FAIL);
    TrunkCheckList->SetTimeout(10000);

    resize(kMainWidth, height());
    BuildTrunkPortList();
    BuildChassisView();

    VlanModeReader = new CvSnmpOIDsControl(this, this);
    VlanModeReader->Bind(ChassisVlanModeOIDs, CV_MODE_SCALAR, 0);
    VlanModeReader->SetFlags(CV_FLAG_SCALAR0);
    // Save and Reset are plain controls: after the confirmation they report nothing, so their
    // confirmation flag shows no box.
    SaveControl = new CvSnmpOIDsControl(this, this);
    SaveControl->Bind(AgentSaveCfgOIDs, CV_MODE_SCALAR, 0);
    SaveControl->SetIndexCount(0);
    SaveControl->SetFlags(CV_FLAG_SCALAR0 | CV_FLAG_OKBOX);
    ResetControl = new CvSnmpOIDsControl(this, this);
    ResetControl->Bind(AgentResetOIDs, CV_MODE_SCALAR, 0);
    ResetControl->SetFlags(CV_FLAG_SCALAR0 | CV_FLAG_OKBOX);
    UpdateVlanMenus();

    // Connects a menu item to a method of this window; a name that is not in the menu is skipped.
    auto on = [this](const char* name, void (TMain::*handler)()) {
        if (QAction* a = Menu(name))
            QObject::connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on("PortTraffics1", &TMain::PortTraffics1Click);
    on("PortAnalysis1", &TMain::PortAnalysis1Click);
    on("PortErrors1", &TMain::PortErrors1Click);
    on("SaveChanges1", &TMain::SaveChanges1Click);
    on("Reset2", &TMain::Reset2Click);
    on("Help2", &TMain::Help2Click);
    on("About1", &TMain::About1Click);
    // The parameter type void (*)() selects the overload of ShowSettingsForm without arguments, so
    // each line below needs only the form's class. Passing this as context ends the connection
    // when the window is destroyed.
    auto form = [this](const char* name, void (*open)()) {
        if (QAction* a = Menu(name))
            QObject::connect(a, &QAction::triggered, this, open);
    };
    form("MIBCapability1", &ShowSettingsForm<TMib_Capability>);
    form("Configuration2", &ShowSettingsForm<TSystemConfigForm>);
    form("IPInterface1", &ShowSettingsForm<TIP_Interface>);
    form("TrapReceiver1", &ShowSettingsForm<TTrap_Receiver>);
    form("PortMirroring1", &ShowSettingsForm<TSniffCtrl>);
    form("CM_IGMPInformationTable", &ShowSettingsForm<TIGMP_Table>);
    form("CM_IGMPSet", &ShowSettingsForm<TIGMP_Setting>);
    form("CM_IGMPControlTable", &ShowSettingsForm<TIGMP_Ctrl_Table>);
    form("CM_IGMPQueryInfo", &ShowSettingsForm<TIGMP_Info_Table>);
    form("Port_Info", &ShowSettingsForm<TPortConfigForm>);
    form("PortTrunking1", &ShowSettingsForm<TPort_Trunk>);
    form("STPParameter1", &ShowSettingsForm<TSTP_Setting>);
    form("STPPortControlTable1", &ShowSettingsForm<TStpPort>);
    form("N8021QVLAN1", &ShowSettingsForm<TVLANPortSetting>);
    form("VLANConfiguration1", &ShowSettingsForm<TVLAN_Setting>);
    form("CM_MACFiltering", &ShowSettingsForm<TMac_Filter_Table>);
    form("CM_StaticForwarding", &ShowSettingsForm<TStatic_Forward>);
    form("CM_MACBasedVLANs", &ShowSettingsForm<TMACVLANForm>);
    form("DefaultVLANEntryInformation1", &ShowSettingsForm<TDefaultEntry>);
    form("StaticVLANEntry1", &ShowSettingsForm<TStaticEntry>);
    started_ = true;
}

// Copies the arrays filled by BuildChassisView without asking the agent, so the result is as old
// as the last build.
modules::ChassisSlots TMain::Slots() const
{
    modules::ChassisSlots chassis;
    for (int k = 0; k < kSlots; ++k) {
        chassis.present[k] = SlotPresent[size_t(k)];
        chassis.portCount[k] = SlotPortCount[size_t(k)];
    }
    return chassis;
}

// Keeps the remembered height, the window and the scroll box in step; the width is fixed. A height
// of 0 folds the view away while the chassis is being rebuilt or does not answer.
void TMain::setClientHeight(int height)
{
    clientHeight_ = height;
    setClientSize(kMainWidth, height);
    MainScrollBox->setGeometry(0, 0, kMainWidth, height);
}

// Slot positions count from 0 but the agent's module numbers start at 2, so position 0 is read
// with index 2. A failed read counts as an empty slot.
void TMain::ReadSlotPresence(int i)
{
    SlotReader->SetIndex(std::to_string(i + 2));
    SlotReader->Refresh(1);
    const bool failed = SlotReader->Wait(1, 0) == CV_STATE_FAILED;
    SlotPresent[size_t(i)] = !failed && leadingInt(valueOf(ChassisSlotOIDs[0])) != 0 ? 1 : 0;
}

void TMain::ReadSlotPorts(int i)
{
    PortCountReader->SetIndex(std::to_string(i + 2));
    PortCountReader->Refresh(1);
    const bool failed = PortCountReader->Wait(1, 0) == CV_STATE_FAILED;
    // The row may still hold the value of the slot read before, so a failed read must give 0
    // instead of looking at it.
    SlotPortCount[size_t(i)] = failed ? 0 : leadingInt(valueOf(ChassisPortCountOIDs[0]));
}

// The stacker returns the new height of the column, and the column and the window grow to it with
// each panel.
void TMain::addPanel(uint32_t key, TChassisPanel* panel, const std::string& instance)
{
    columnHeight_ = Stacker->AddPanel(key, panel, panel->LedControl, instance);
    // The column is as wide as a panel, 600, which leaves 30 of the window's width beside it.
    column_->resize(600, columnHeight_);
    setClientHeight(columnHeight_);
}

// Used at start-up and again by Timer1Timer after an outage, so it first resets whatever the
// previous build left: the port list, the selection, the timeout count and the height. On the
// second use the caller has already emptied the stacker.
void TMain::BuildChassisView()
{
    for (int i = 0; i < kSlots; ++i)
        ReadSlotPresence(i);
    for (int i = 0; i < kSlots; ++i)
        ReadSlotPorts(i);
    PortOptions.Clear();
    PortOptions.Add(0, "All Port");
    // While this is set, timeouts do not start the recovery and a timer tick returns at once, so a
    // build cannot be started inside another.
    ViewBuilding = true;
    SelectedSlot = 1;
    SelectedPort = 1;
    // The buttons belonged to the panels of the previous build, so both pointers are dropped
    // before new panels are made.
    SelectedPortButton = nullptr;
    PressedPortButton = nullptr;
    LedTimeoutCount = 0;
    setClientHeight(0);

    auto* top = static_cast<TPanelTopForm*>(CreatePanel(PanelClass::Top, this));
    // The results of the chassis panel's LED reads serve as the sign of life; ordinary module
    // panels are not given this handler.
    top->LedControl->ShowStatusEvent = [this](uint32_t count, const CvSnmpError& r) { OnChassisLedResult(count, r); };
    addPanel(1, top, "");
    filled_.fill(false);
    PortCount = 0;

    ModuleReader->Refresh(0);
    // Each step leaves one module in the rows of ChassisModuleOIDs. AddModulePanel reads those
    // same rows, so ReadNext may come only after it and after the module number is taken.
    while (ModuleReader->Wait(1, 0) == CV_STATE_ROW) {
        AddModulePanel();
        const int module = leadingInt(valueOf(ChassisModuleOIDs[1]));
        // Module 2 is filled_[0] and module 9 is filled_[7]. Numbers outside the range are skipped
        // because they would index outside the array; 1 would become -1.
        if (module >= 2 && module <= 9)
            filled_[size_t(module - 2)] = true;
        ModuleReader->ReadNext();
    }
    // Slots the module table did not mention get an empty panel under the key the module would
    // have had, position 0 under key 2. Key 1 is taken by the chassis panel.
    for (int j = 0; j < kSlots; ++j)
        if (!filled_[size_t(j)])
            addPanel(uint32_t(j + 2), CreatePanel(PanelClass::None, this), "");
    setClientHeight(columnHeight_ + 6);
    Stacker->StartPolling(3000, 30, 6);
    // Has to follow the module walk, which fills PortOptions.
    TakeQ802PortLabels(PortOptions);
    RebuildReady = true;
    ViewBuilding = false;
}

// Adds the panel and the ports of the module now held in ChassisModuleOIDs. A type that
// ModuleKindOf does not know adds neither.
void TMain::AddModulePanel()
{
    const ModuleKind* kind = ModuleKindOf(valueOf(ChassisModuleOIDs[2]));
    if (!kind)
        return;
    const int key = leadingInt(valueOf(ChassisModuleOIDs[1]));
    // The two index numbers joined by a dot, for example 1.3 for module 3; SelectSlotOfPanel later
    // takes the module number back out of it.
    const std::string instance = valueOf(ChassisModuleOIDs[0]) + "." + valueOf(ChassisModuleOIDs[1]);
    TChassisPanel* panel = CreatePanel(kind->panel, this);
    if (kind->panel == PanelClass::Top)
        panel->LedControl->ShowStatusEvent = [this](uint32_t count, const CvSnmpError& r) {
            OnChassisLedResult(count, r);
        };
    addPanel(uint32_t(key), panel, instance);
    for (int p = 1; p <= kind->ports; ++p) {
        // Each slot has a block of 16 numbers whether or not its module has that many ports. Port
        // 5 of module 3 gets (3 - 2) * 16 + 5 = 21 and the text "Slot2 Port5". BuildTrunkPortList
        // removes ports by this text, so both must build it the same way.
        PortOptions.Add((key - 2) * 16 + p, "Slot" + std::to_string(key - 1) + " Port" + std::to_string(p));
        // Unlike the option numbers, the speeds are packed without gaps in the order of the walk,
        // and ports beyond kMaxPorts are left out.
        if (PortCount < kMaxPorts)
            PortSpeed[size_t(PortCount++)] = kind->speed;
    }
}

// Moves the pressed state from PressedPortButton to SelectedPortButton, which the caller must have
// set before. The two buttons may be on different panels, so the old one is raised here
// explicitly.
void TMain::SelectPortButton(TChassisPanel*)
{
    // On the first selection there is no old button; taking the new one as the old makes the
    // comparison below skip the release.
    if (!PressedPortButton)
        PressedPortButton = SelectedPortButton;
    if (PressedPortButton != SelectedPortButton)
        PressedPortButton->SetDown(false);
    PressedPortButton = SelectedPortButton;
    if (PressedPortButton)
        PressedPortButton->SetDown(true);
}

// Finds the panel's entry in the stacker and sets SelectedSlot from the instance of its LED
// control. An entry without LEDs is passed over, and the slot then stays as it was.
void TMain::SelectSlotOfPanel(TChassisPanel* panel)
{
    for (int i = 0; i < Stacker->GetCount(); ++i) {
        const PanelEntry& e = Stacker->GetPanel(i);
        if (e.form != panel || !e.leds)
            continue;
        std::string instance;
        e.leds->GetIndex(instance);
        CvNumList<int32_t> numbers('.');
        // The second number is the module number: instance 1.3 gives SelectedSlot 3, although the
        // port list calls that slot "Slot2". An instance with fewer than two numbers changes
        // nothing.
        if (numbers.Parse(instance) && numbers.Count() >= 2)
            SelectedSlot = numbers.Get(1);
        return;
    }
}

// Raises the button but leaves SelectedPortButton set, which is why PortSelected also asks whether
// the button is down.
void TMain::ReleasePortButton(TChassisPanel*)
{
    if (PressedPortButton && PressedPortButton->Down())
        PressedPortButton->SetDown(false);
}

// Counts timeouts in a row. Another result, even an error, proves that the agent answered and
// starts the count again: after four timeouts and one answer, five more timeouts are needed.
void TMain::OnChassisLedResult(uint32_t, const CvSnmpError& result)
{
    if (result.status != CVSNMP_TIMEOUT) {
        LedTimeoutCount = 0;
        return;
    }
    // The fifth timeout folds the view away and leaves the recovery to Timer1. The count is
    // cleared so that a later outage is again measured from zero.
    if (++LedTimeoutCount >= 5 && !ViewBuilding) {
        setClientHeight(0);
        Timer1->start();
        LedTimeoutCount = 0;
    }
}

// One recovery attempt per tick: drop the panels, probe the agent and rebuild if it answers.
void TMain::Timer1Timer()
{
    if (ViewBuilding || !RebuildReady)
        return;
    // Stays false during the probe and the rebuild, so a tick arriving meanwhile does nothing.
    // BuildChassisView sets it again when it is done.
    RebuildReady = false;
    Stacker->StopPolling();
    Stacker->Clear();
    InfoReader->Refresh(1);
    // Any answer shows the chassis is back, also one whose value is of another type than the probe's
    // row (the object is an object identifier on some firmware and octets on other).
    if (InfoReader->Wait(1, 0) == CV_STATE_FAILED && InfoReader->LastResult().status != CVSNMP_BAD_VALUE_TYPE) {
        // No answer yet: the timer keeps running and the next tick may try again.
        RebuildReady = true;
        return;
    }
    BuildChassisView();
    Timer1->stop();
}

// Derives the free ports by starting from the whole port list and taking out the members of the
// enabled trunks, which are read into the hidden list view.
void TMain::BuildTrunkPortList()
{
    TrunkCheckList->Refresh(1);
    TrunkCheckList->Wait(1, 0);
    FreePortOptions.Assign(PortOptions);
    auto remove = [this](int slot, int port) {
        FreePortOptions.Remove("Slot" + std::to_string(slot) + " Port" + std::to_string(port));
    };
    for (int n = 0; n < LV_TrunkCheck->items().count(); ++n) {
        plat::ListItem* item = LV_TrunkCheck->items().item(n);
        if (item->subItem(4) != "enable")
            continue;
        const CvBinaryString member(item->subItem(1));
        // Positions count from 0 over blocks of 16: position 20 is slot 20 / 16 + 1 = 2 and port
        // 20 % 16 + 1 = 5, so "Slot2 Port5" is removed. The slots are passed along because the
        // mapping depends on the modules present.
        for (int position : TrunkMemberPositions(leadingInt(item->caption()), member.Bytes(), Slots()))
            remove(position / 16 + 1, position % 16 + 1);
    }
}

// Reads the VLAN mode and enables the six dependent items to match. A text that is not in
// kVlanModeItems leaves the items as they are.
void TMain::UpdateVlanMenus()
{
    // The menus are connected before this reader is created, so a call may come while it is still
    // null.
    if (VlanModeReader) {
        VlanModeReader->Refresh(1);
        VlanModeReader->Wait(1, 0);
    }
    const std::string& mode = valueOf(ChassisVlanModeOIDs[1]);
    for (const VlanModeItems& m : kVlanModeItems) {
        if (mode != m.mode)
            continue;
        for (int i = 0; i < 6; ++i)
            Menu(kVlanItemNames[i])->setEnabled(m.on[i]);
    }
}

bool TMain::PortSelected()
{
    // A selected button that has been raised again does not count, so both conditions are needed
    // before a port form opens.
    if (SelectedPortButton && SelectedPortButton->Down())
        return true;
    plat::ShowMessage("Please select a port first!");
    return false;
}

void TMain::PortTraffics1Click()
{
    if (PortSelected())
        ShowSettingsForm<TPortTrafficForm>();
}

void TMain::PortAnalysis1Click()
{
    if (PortSelected())
        ShowSettingsForm<TPortPacketForm>();
}

void TMain::PortErrors1Click()
{
    if (PortSelected())
        ShowSettingsForm<TPortErrorForm>();
}

void TMain::SaveChanges1Click()
{
    // An answer other than OK returns before a command is set, so nothing is sent to the agent.
    if (plat::messageBox("Are you sure?", "Save Change into Device", plat::MsgIcon::Information,
                         plat::MsgButtons::OkCancel) != plat::mrOk)
        return;
    SaveControl->SetCommand(0, "1");
    SaveControl->Apply(1, 0, 0);
}

void TMain::Reset2Click()
{
    if (plat::messageBox("Are you sure?", "Resetting Device", plat::MsgIcon::Information, plat::MsgButtons::OkCancel) !=
        plat::mrOk)
        return;
    ResetControl->SetCommand(0, "cold-start");
    ResetControl->Apply(1, 0, 0);
    SetSessionAgent(AgentAddress);
    setCaption(Title());
}

void TMain::Help2Click()
{
    modules::OpenHelpFile(QCoreApplication::applicationDirPath().toStdString() + "/VSM-9000.HLP");
}

void TMain::About1Click()
{
    auto* about = new TAboutForm(this);
    about->showModal();
    delete about;
}

// The constructor cannot return a failure, so Started tells whether FormCreate reached its end. On
// failure the window is deleted, which also resets Main, and it is never shown.
TMain* CreateMainForm(const modules::ModuleArguments& args)
{
    auto* window = new TMain(args);
    if (!window->Started()) {
        delete window;
        return nullptr;
    }
    window->showForm();
    return window;
}

} // namespace vsm9000
