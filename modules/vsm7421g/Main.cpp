/*
 * Runs the switch's main window. CreateMainForm constructs it, and FormCreate, called by the
 * constructor, checks the arguments, builds menus and panel, opens the SNMP session and probes the
 * port table. A probed row that has a panel button shows that button and is recorded in
 * PortPresent and PortOptions. Started() tells whether start-up reached its end; a window that did
 * not is deleted again. After that, menu handlers send the switch-wide commands through controls
 * bound to global OID tables, whose value pointers bring replies back to this code.
 */
#include "Main.h"

#include "About.h"
#include "ConfigMenus.h"
#include "Panel.h"
#include "Pictures.h"
#include "Portconfig.h"
#include "Tables.h"

#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/controls/CvSnmpOIDsLedsControl.h>
#include <devlib/controls/CvTimer.h>
#include <modules/common/ModuleStart.h>
#include <modules/vsm7421g/logic/SwitchLogic.h>
#include <plat/Controls.h>
#include <plat/Dialogs.h>
#include <plat/Menus.h>

#include <QAction>
#include <QCoreApplication>
#include <QScrollArea>
#include <QToolButton>

namespace vsm7421g {

using devlib::CV_ACCESS_READ;
using devlib::CV_ACCESS_READWRITE;
using devlib::CV_ACCESS_WRITE;
using devlib::CV_TYPE_INTEGER;
using devlib::CV_TYPE_OCTETS;
using devlib::OidDescriptor;

TMainForm* MainForm = nullptr;

namespace {

// CM_ResetClick passes the label text "cold-start", not the number 2, so the wording here and
// there must agree.
const devlib::OidLabel kResetLabels[] = {{2, "cold-start"}, {3, "warm-start"}, {4, "no-reset"}, {}};

constexpr const char* kDefaultName = "VSM7421G";
constexpr const char* kProbeFailed =
    "Error when getting the device information!\r\nPlease check if the device has been connected to the network.";

using namespace plat::menu;
// The first number is the menu level: 0 opens a submenu, 1 is an item in it. The name is the key
// under which Menu() finds the item, so it must match the names used in FormCreate,
// UpdateVlanMenus and the IGMP form.
const plat::MenuEntry kMenus[] = {
    {0, nullptr, "Configuration", {}, kSubmenu},
    {1, "CM_System", "System"},
    {1, "CM_TCPIP", "TCP/IP"},
    {1, "CM_Bridge", "Bridge"},
    {1, "CM_Port", "Port "},
    {1, "CM_TrapReceivers", "Trap Receivers"},
    {1, "CM_Trunking", "Trunking"},
    {1, "CM_Mirroring", "Mirroring"},
    {1, "CM_Forwarding", "Forwarding"},
    {1, "CM_MACFiltering", "MAC Filtering"},
    {1, "CM_IGMPFiltering", "IGMP Filtering"},
    {0, nullptr, "VLAN", {}, kSubmenu},
    {1, "CM_VLANModeSetting", "Mode Setting"},
    {1, "CM_MACBasedVLANs", "MAC-Based Broadcase Domains"},
    {1, "CM_IEEE8021QVLANs", "IEEE 802.1Q VLANs"},
    {1, "CM_PortBasedVLANs", "Port-Based VLANs"},
    {0, nullptr, "Monitor", {}, kSubmenu},
    {1, "CM_PortTraffic", "Port Traffic"},
    {1, "CM_PortPacket", "Port Packet"},
    {1, "CM_PortError", "Port Error"},
    {1, "N1", "-"},
    {1, "CM_ClearCounter", "Clear Statistic Counter"},
    {0, nullptr, "Reset", {}, kSubmenu},
    {1, "CM_SaveChanges", "Save Changes"},
    {1, "CM_Reset", "Reset"},
    {0, nullptr, "Help", {}, kSubmenu},
    {1, "CM_Help", "Help"},
    {1, "Help2", "-"},
    {1, "CM_About", "About"},
};

// Makes a hidden button that only stores a picture. handlePortRow copies its icon and icon size
// onto the port buttons of that connector type, so the size is set to the full picture here.
QToolButton* glyphButton(QWidget* parent, const char* name, PortGlyph glyph)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    const QPixmap picture = PortGlyphPicture(glyph);
    b->setIcon(picture);
    b->setIconSize(picture.size());
    b->setVisible(false);
    return b;
}

} // namespace

// A table column without its instance: CM_ClearCounterClick supplies the index of the selected
// port before each Set.
OidDescriptor ClearCountersOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.3.2.1.16", "swPortCtrlCleanAllStatisticCounter", CV_TYPE_INTEGER, CV_ACCESS_WRITE}, {}};
OidDescriptor SaveConfigOIDs[] = {{"1.3.6.1.4.1.32473.11.24.1.2.5", "Save Config", CV_TYPE_INTEGER, CV_ACCESS_WRITE},
                                  {}};
OidDescriptor SystemResetOIDs[] = {
    {"1.3.6.1.4.1.32473.11.1.2.6", "System Reset", CV_TYPE_INTEGER, CV_ACCESS_READWRITE, kResetLabels},
    {"1.3.6.1.2.1.1.1", "System Description", CV_TYPE_OCTETS, CV_ACCESS_READ},
    {}};

TMainForm::TMainForm(const modules::ModuleArguments& args)
    : DeviceName(args.name), ReadCommunity(args.readCommunity), WriteCommunity(args.writeCommunity)
{
    // AgentAddress belongs to the base class TSwitchWindow, so it cannot stand in the initializer
    // list.
    AgentAddress = args.address;
    setObjectName("MainForm");
    setCaption("VSM-7421G");
    setBorderStyle(plat::bsSingle);
    // Set before FormCreate, so the global already points to this window during start-up.
    MainForm = this;
    FormCreate();
}

// Also runs for a window whose start-up ended early; Panel and About may then still be null, which
// delete accepts.
TMainForm::~TMainForm()
{
    // The panel's LEDs stop before the session goes.
    delete Panel;
    delete About;
    // The global is cleared only while it still points to this window, so a newer window would
    // keep its entry.
    if (MainForm == this)
        MainForm = nullptr;
    std::fill(ReadCommunity.begin(), ReadCommunity.end(), '\0');
    std::fill(WriteCommunity.begin(), WriteCommunity.end(), '\0');
    devlib::DestroySnmpSession();
}

QAction* TMainForm::Menu(const std::string& name) const
{
    // find() leaves the map unchanged for an unknown name, and the caller gets null, which it has
    // to check for.
    auto it = menus_.find(name);
    return it == menus_.end() ? nullptr : it->second;
}

std::string TMainForm::Title() const
{
    return DeviceName + " : " + AgentAddress;
}

// Brings the window up in a fixed order: the session must exist before the probe, and the probe
// must finish before the uplinks and the LED rows are derived from its results. Each early return
// leaves started_ false.
void TMainForm::FormCreate()
{
    // 1. The command line.
    if (AgentAddress.empty() || ReadCommunity.empty() || WriteCommunity.empty()) {
        plat::ShowMessage(modules::kOnlyFromManagerMessage);
        return;
    }
    // The name must be settled before Title() first uses it for the caption below.
    if (DeviceName.empty())
        DeviceName = kDefaultName;

    // Fills menus_ as well, so it comes before anything that calls Menu().
    plat::buildMenu(menuBar(), kMenus, &menus_);
    MainScrollBox = new QScrollArea(client());
    MainScrollBox->setObjectName("MainScrollBox");
    MainScrollBox->setFrameShape(QFrame::NoFrame);
    StatusBar = new plat::StatusBar(this);
    StatusBar->setObjectName("StatusBar");
    StatusBar->addPanel(-1);
    setStatusBar(StatusBar);
    QWidget* box = new QWidget;
    MainScrollBox->setWidget(box);
    // These must exist before the probe, which takes its connector pictures from them.
    SB_AUI = glyphButton(box, "SB_AUI", PortGlyph::Aui);
    SB_MTRJ = glyphButton(box, "SB_MTRJ", PortGlyph::Mtrj);
    SB_BNC = glyphButton(box, "SB_BNC", PortGlyph::Bnc);
    SB_Fibersc = glyphButton(box, "SB_Fibersc", PortGlyph::FiberSc);

    // 2. The session.
    devlib::CreateSnmpSession(AgentAddress, ReadCommunity, WriteCommunity);

    // 3. The front panel inside the scroll box.
    Panel = new TPanelForm(nullptr, StatusBar->panel(0));
    // The panel is created without a parent and embedded afterwards; the Qt::Widget flag makes it
    // a plain child, not a window. setParent() hides a widget, so the show() below is needed.
    Panel->setParent(box, Qt::Widget);
    Panel->move(0, 0);
    Panel->show();
    const QSize panelSize = Panel->size();
    box->resize(panelSize);
    // Scroll box and client area are 4 pixels larger than the panel each way: a 600 by 200 panel
    // gives 604 by 204.
    MainScrollBox->setGeometry(0, 0, panelSize.width() + 4, panelSize.height() + 4);
    setClientSize(panelSize.width() + 4, panelSize.height() + 4);
    // It fills the client area, whatever height the status bar takes.
    plat::setAnchors(MainScrollBox, plat::akAll, MainScrollBox->size());
    setCaption(Title());

    // 4. Every port button hidden until the probe finds its port.
    for (const ButtonPlace& place : PanelButtonPlaces())
        if (place.name.rfind("SB_M", 0) == 0)
            Panel->Button(place.name)->setVisible(false);
    // One flag per port, indexed by option number minus 1, because option 0 is the "All Port"
    // entry.
    PortPresent.assign(kPortCount, 0);
    PortOptions.Clear();
    PortOptions.Add(0, "All Port");

    // 5. The port probe.
    if (!probePorts())
        return;

    // 6. The uplinks follow ports 1 and 2 of the base module.
    for (int n = 1; n <= 2; ++n) {
        TPortButton* uplink = Panel->Button("SB_Uplink" + std::to_string(n));
        TPortButton* port = Panel->Button("SB_M1P" + std::to_string(n));
        // isHidden() gives the button's own setting. isVisible() would be false for every port
        // here, as the main window has not been shown yet.
        uplink->setVisible(!port->isHidden());
        uplink->setIcon(port->icon());
        uplink->setIconSize(port->iconSize());
    }

    // 8. The controls of the switch-wide commands.
    VlanModeReader = new devlib::CvSnmpOIDsControl(qApp, this);
    VlanModeReader->setObjectName("VlanModeReader");
    // Bound before UpdateVlanMenus(true) runs below, since that call reads the mode through this
    // control.
    VlanModeReader->Bind(VlanModeOIDs, devlib::CV_MODE_SCALAR, 0);
    VlanModeReader->SetFlags(devlib::CV_FLAG_SCALAR0);
    ClearCountersControl = new devlib::CvSnmpOIDsVisualControl(qApp, this);
    ClearCountersControl->setObjectName("ClearCountersControl");
    ClearCountersControl->Bind(ClearCountersOIDs, devlib::CV_MODE_SCALAR, 0);
    // No CV_FLAG_SCALAR0 here, unlike the save and reset controls: the instance is the port index
    // set at each click.
    ClearCountersControl->SetFlags(devlib::CV_FLAG_OKBOX);
    SaveConfigControl = new devlib::CvSnmpOIDsVisualControl(qApp, this);
    SaveConfigControl->setObjectName("SaveConfigControl");
    SaveConfigControl->Bind(SaveConfigOIDs, devlib::CV_MODE_SCALAR, 0);
    SaveConfigControl->SetFlags(devlib::CV_FLAG_SCALAR0 | devlib::CV_FLAG_OKBOX);
    ResetControl = new devlib::CvSnmpOIDsVisualControl(qApp, this);
    ResetControl->setObjectName("ResetControl");
    ResetControl->Bind(SystemResetOIDs, devlib::CV_MODE_SCALAR, 0);
    // CM_ResetClick examines the result and shows a refusal itself, hence the quiet flag.
    ResetControl->SetFlags(devlib::CV_FLAG_SCALAR0 | devlib::CV_FLAG_QUIET_FAIL);

    // 9. The VLAN menus.
    UpdateVlanMenus(true);

    // 10. The LED rows of the slots are read only when the slots hold ports.
    PanelLedOIDs[2].selected = PortPresent[22] || PortPresent[23] ? 1 : 0;
    // Indexes 24 and 25 stand for port options 25 and 26; one port present is enough to select the
    // row.
    PanelLedOIDs[3].selected = PortPresent[24] || PortPresent[25] ? 1 : 0;

    // 11. LED polling and the Gigabit link timer.
    Panel->LedPanels->StartPolling(3000, 30, 6);
    Panel->GigaStatusTimer->start();

    // Names without a menu item are skipped. Passing this as the context object ends the
    // connection when the window is destroyed.
    auto on = [this](const char* name, void (TMainForm::*handler)()) {
        if (QAction* a = Menu(name))
            QObject::connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    ConnectConfigurationMenus(this, this);
    on("CM_Port", &TMainForm::CM_PortClick);
    on("CM_VLANModeSetting", &TMainForm::CM_VLANModeSettingClick);
    on("CM_MACBasedVLANs", &TMainForm::CM_MACBasedVLANsClick);
    on("CM_IEEE8021QVLANs", &TMainForm::CM_IEEE8021QVLANsClick);
    on("CM_PortBasedVLANs", &TMainForm::CM_PortBasedVLANsClick);
    on("CM_PortTraffic", &TMainForm::CM_PortTrafficClick);
    on("CM_PortPacket", &TMainForm::CM_PortPacketClick);
    on("CM_PortError", &TMainForm::CM_PortErrorClick);
    on("CM_ClearCounter", &TMainForm::CM_ClearCounterClick);
    on("CM_SaveChanges", &TMainForm::CM_SaveChangesClick);
    on("CM_Reset", &TMainForm::CM_ResetClick);
    on("CM_Help", &TMainForm::CM_HelpClick);
    on("CM_About", &TMainForm::CM_AboutClick);

    About = new TAboutForm(this);
    // Set last, so Started() is true only when every step above was reached.
    started_ = true;
}

// Walks the port table row by row until the control reports something other than a row. Returns
// false only for a failed read, after telling the user.
bool TMainForm::probePorts()
{
    PortProbe = new devlib::CvSnmpOIDsControl(qApp, this);
    PortProbe->setObjectName("PortProbe");
    PortProbe->Bind(PortTableOIDs, devlib::CV_MODE_TABLE, 0);
    PortProbe->SetIndexCount(2);
    PortProbe->Refresh(0);
    for (;;) {
        const int32_t state = PortProbe->Wait(1, 0);
        if (state == devlib::CV_STATE_ROW) {
            // The row must be used before ReadNext(), because each row arrives in the same
            // PortTableOIDs entries.
            handlePortRow();
            PortProbe->ReadNext();
        } else if (state == devlib::CV_STATE_FAILED) {
            plat::ShowMessage(kProbeFailed);
            return false;
        } else {
            // Any state other than a row or a failure ends the walk as a success, even if no row
            // was found.
            return true;
        }
    }
}

// Turns the current row of PortTableOIDs into a visible button, a presence flag and a port option.
// Module and type arrive as label text and are converted back to numbers through the labels of
// their rows.
void TMainForm::handlePortRow()
{
    // A row without a value gives an empty string, so the conversions never follow a null pointer.
    auto text = [](int row) { return PortTableOIDs[row].value ? *PortTableOIDs[row].value : std::string(); };
    const int module = devlib::ValueOfLabel(PortTableOIDs[kPortRowModule].labels, text(kPortRowModule));
    const int port = devlib::AtolText(text(kPortRowPort));
    const int type = devlib::ValueOfLabel(PortTableOIDs[kPortRowType].labels, text(kPortRowType));
    const std::optional<SwitchPort> p = PortOfRow(module, port);
    if (!p)
        return; // no button on the panel for it
    TPortButton* button = Panel->Button(p->button);
    button->setVisible(true);
    // Options start at 1: option 23 sets index 22.
    PortPresent[size_t(p->option - 1)] = 1;
    PortOptions.Add(p->option, p->text);
    // Types outside 3 to 6 have no glyph, and the button keeps the picture it already has.
    QToolButton* glyph = type == 3   ? SB_AUI
                         : type == 4 ? SB_MTRJ
                         : type == 5 ? SB_Fibersc
                         : type == 6 ? SB_BNC
                                     : nullptr;
    // Type 5 needs double width, and it is taken from the current width: 20 becomes 40. Handling
    // the same row a second time would widen the button again.
    if (type == 5)
        button->resize(button->width() * 2, button->height());
    if (glyph) {
        button->setIcon(glyph->icon());
        button->setIconSize(glyph->iconSize());
    }
}

// Enables the menu items that fit the current VLAN mode. With reread false it uses the mode
// already held in VlanModeOIDs and sends no request. The IGMP form later judges the mode by these
// enabled states.
void TMainForm::UpdateVlanMenus(bool reread)
{
    if (reread && VlanModeReader) {
        VlanModeReader->Refresh(1);
        // The reply has to be in before the value is taken from VlanModeOIDs below.
        VlanModeReader->Wait(1, 0);
    }
    // A mode without a value is passed on as an empty string.
    const std::string mode = VlanModeOIDs[0].value ? *VlanModeOIDs[0].value : std::string();
    const VlanMenuState s = VlanMenusFor(mode);
    auto enable = [this](const char* name, bool on) {
        if (QAction* a = Menu(name))
            a->setEnabled(on);
    };
    enable("CM_MACBasedVLANs", s.macBased);
    enable("CM_IEEE8021QVLANs", s.ieee8021q);
    enable("CM_PortBasedVLANs", s.portBased);
    enable("CM_Forwarding", s.forwarding);
    enable("CM_MACFiltering", s.macFiltering);
}

bool TMainForm::requireSelectedPort()
{
    if (Panel && Panel->PressedPort())
        return true;
    plat::ShowMessage("Please select a port!");
    return false;
}

void TMainForm::CM_PortClick()
{
    // Unlike the clear command, this does not insist on a selected port: null is passed on when
    // there is none.
    OpenPortConfigForm(Panel ? Panel->PressedPort() : nullptr);
}

void TMainForm::CM_ClearCounterClick()
{
    // Stops before PressedPort() is used, so the pointer below is not null.
    if (!requireSelectedPort())
        return;
    TPortButton* port = Panel->PressedPort();
    ClearCountersControl->SetCommand(0, "0");
    // The instance is group and port joined by a dot: GroupIndex 2 and Tag 5 give "2.5". It must
    // be set before Apply() so that the Set goes to this port.
    ClearCountersControl->SetIndex(std::to_string(port->GroupIndex) + "." + std::to_string(port->Tag));
    ClearCountersControl->Apply(0, 0, 0);
}

void TMainForm::CM_SaveChangesClick()
{
    if (plat::messageBox("If the changes of the configuration are saved,the changes will be valid after the system "
                         "is restarted.\r\nDo you want to save the changes?",
                         "Save Changes", plat::MsgIcon::Question, plat::MsgButtons::YesNo) != plat::mrYes)
        return;
    // Row 0 is the only object of SaveConfigOIDs.
    SaveConfigControl->SetCommand(0, "1");
    SaveConfigControl->Apply(0, 0, 0);
}

// Asks first, sends the restart, then waits for the switch and points the session at it again.
void TMainForm::CM_ResetClick()
{
    if (plat::messageBox("It will take several minutes to restart the system!\r\nDo you want to restart the system?",
                         "Restart System", plat::MsgIcon::Question, plat::MsgButtons::YesNo) != plat::mrYes)
        return;
    ResetControl->SetCommand(0, "cold-start");
    ResetControl->Apply(0, 0, 0);
    // A switch that refuses the restart says why and does not restart; one that goes silent at
    // once may be restarting already, so a time-out still waits for it.
    ResetControl->Wait(1, 0);
    // Status 0 and a time-out both go on to the wait dialog; any other status shows its message
    // and leaves the session as it is.
    const devlib::CvSnmpError& result = ResetControl->LastResult();
    if (result.status != 0 && result.status != devlib::CVSNMP_TIMEOUT) {
        plat::ShowMessage(result.message);
        return;
    }
    ResetControl->ShowWaitDialog("Rebooting system", "Rebooting system,please waiting...", 1, 2000, 60, 250);
    // AgentAddress may have changed since the session was created, as the TCP/IP form stores a new
    // address there. The session takes it over only now, and the caption follows.
    devlib::SetSessionAgent(AgentAddress);
    setCaption(Title());
}

void TMainForm::CM_HelpClick()
{
    // The help file is looked for beside the executable, whatever the current directory is.
    modules::OpenHelpFile(QCoreApplication::applicationDirPath().toStdString() + "/VSM7421G.HLP");
}

void TMainForm::CM_AboutClick()
{
    // About is created at the end of start-up and is null until then.
    if (About)
        About->showForm();
}

TMainForm* CreateMainForm(const modules::ModuleArguments& args)
{
    auto* window = new TMainForm(args);
    // The destructor of a failed window also resets MainForm, so no dangling global remains when
    // null is returned.
    if (!window->Started()) {
        delete window;
        return nullptr;
    }
    window->showForm();
    return window;
}

} // namespace vsm7421g
