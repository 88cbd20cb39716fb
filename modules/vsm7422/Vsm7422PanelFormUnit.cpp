/*
 * Draws the switch's front panel with port buttons and polled LEDs, and a smaller panel for the
 * module in its slot. TVsm7422PanelForm::FormCreate lays out ports 1 to 24 and the LED rows, then
 * ShowSlotModule reads the entity table and looks the vendor type up in SlotModules; a match
 * creates a TSlotModulePanel with port 25 and, on two-port modules, 26. Clicks in both panels end
 * in pressPortButton, which sets the shared SelectedPort, and a double-click then calls the
 * handler given to the constructor. Both constructors can wait for answers from the switch, so the
 * SNMP session has to exist first.
 */
#include "Vsm7422PanelFormUnit.h"

#include "Vsm7422Pictures.h"
#include "Vsm7422Tables.h"

#include <devlib/controls/CvSnmpOIDsControl.h>
#include <devlib/controls/CvSnmpOIDsLedsControl.h>
#include <devlib/controls/CvSnmpOIDsListviewControl.h>
#include <plat/Controls.h>
#include <plat/ListView.h>

#include <QEvent>
#include <QLabel>

namespace vsm7422 {

// The port of the button clicked last, in either panel: 1 to 24 on the front, 25 and 26 in the
// slot. It starts at 1, so it names a port even before the first click, and releasing a button by
// a click on the picture does not reset it.
int SelectedPort = 1;
// The panel made last; null again once that one is destroyed.
TVsm7422PanelForm* Vsm7422PanelForm = nullptr;
const char* const kModuleTypeError = "Get Module Type Error!";

namespace {

constexpr plat::TColor kLedPanelColour = 0x545454;
// Compared in full with the name cell of an entity row, so a row with any other text does not
// count as the slot module.
constexpr const char* kSlotModuleName = "Slot1 Module";
constexpr const char* kVendorTypePrefix = "1.3.6.1.4.1.32473.10.36.1.4.";

// Left edges of the port pairs (2k-1, 2k).
const int kPairLeft[12] = {134, 160, 187, 214, 249, 276, 302, 329, 364, 391, 417, 444};

// A null secondLeds marks a panel with a single LED, for which FormCreate adds one row instead of
// two.
struct LedPanelPlace {
    const char* name;
    int left, top, width, height;
    const char* firstLeds;  // byte list of the LEDs at left 4 (power and console: at left 1)
    const char* secondLeds; // byte list of the LEDs at left 16, or null
};

// Port p owns bytes 2p+1 and 2p+2 of the LED string: port 3 has 7 and 8, port 24 has 49 and 50. A
// panel covers four ports of the same parity, so the numbers in a list rise by 4. The odd ports'
// panels lie above the upper button row, the even ones' below the lower row. Ports 25 and 26
// continue the count in the slot panel with 51 to 54.
const LedPanelPlace kLedPanels[] = {
    {"PowerLedPanel", 46, 100, 6, 7, "0", nullptr},
    {"ConsoleLedPanel", 46, 109, 7, 7, "1", nullptr},
    {"OddLinkPanel1", 133, 36, 105, 7, "3,7,11,15", "4,8,12,16"},
    {"OddLinkPanel2", 248, 36, 105, 9, "19,23,27,31", "20,24,28,32"},
    {"OddLinkPanel3", 363, 36, 105, 9, "35,39,43,47", "36,40,44,48"},
    {"EvenLinkPanel1", 132, 96, 105, 7, "5,9,13,17", "6,10,14,18"},
    {"EvenLinkPanel2", 248, 96, 105, 7, "21,25,29,33", "22,26,30,34"},
    {"EvenLinkPanel3", 363, 96, 105, 7, "37,41,45,49", "38,42,46,50"},
};

// One LED panel of a slot module: its place and the byte of the LED status string it shows.
struct SlotLedPlace {
    const char* name;
    int left, top;
    const char* bytes;
};

// A port button takes the panel's click: the pressed button of that panel is released.
void pressPortButton(TPortButton*& pressed, TPortButton* button)
{
    // The old button is released before the new one goes down, so a second click on the same
    // button leaves it down. The reference is to the member of one panel, so front and slot panel
    // each remember their own button, while SelectedPort follows the last click in either.
    if (pressed)
        pressed->SetDown(false);
    pressed = button;
    button->SetDown(true);
    SelectedPort = button->Tag;
}

plat::Panel* makeLedPanel(QWidget* parent, const char* name, int left, int top, int width, int height,
                          plat::TColor colour)
{
    auto* panel = new plat::Panel(parent);
    panel->setObjectName(name);
    panel->setColor(colour);
    panel->setBevelOuter(plat::bvNone);
    panel->setGeometry(left, top, width, height);
    return panel;
}

QLabel* makePicture(QWidget* parent, const QPixmap& picture)
{
    auto* image = new QLabel(parent);
    // FitTo finds the picture again by this name, so the two have to agree.
    image->setObjectName("Image1");
    image->setPixmap(picture);
    image->setGeometry(0, 0, picture.width(), picture.height());
    return image;
}

TPortButton* makePortButton(QWidget* parent, const std::string& name, int port, QRect place)
{
    auto* b = new TPortButton(parent);
    b->setObjectName(QString::fromStdString(name));
    b->setGeometry(place);
    // Odd and even ports get different pictures, drawn at the size of the button.
    const QPixmap picture = PortButtonPicture(port % 2 == 1, place.width(), place.height());
    b->setIcon(picture);
    b->setIconSize(picture.size());
    // The port number travels with the button: pressPortButton reads it from here, which lets one
    // click handler serve all buttons of a panel.
    b->Tag = port;
    b->GroupIndex = 1;
    return b;
}

} // namespace

// Built on the first call and never changed, so the pointers that SlotModuleOf returns into it
// stay valid until the program ends. Supporting a further module takes a line here; its port count
// and the copper flag choose among the three layouts in TSlotModulePanel::FormCreate.
const std::vector<SlotModuleSpec>& SlotModules()
{
    static const std::vector<SlotModuleSpec> modules = {
        {"1.3.6.1.4.1.32473.10.36.1.4.2", "TPanel1Port100FXForm", "100BASE-FX", 1, 187, 66, false, plat::clBlack},
        {"1.3.6.1.4.1.32473.10.36.1.4.3", "TPanel2Port100FXForm", "100BASE-FX", 2, 187, 65, false, plat::clBlack},
        {"1.3.6.1.4.1.32473.10.36.1.4.4", "TPanel1Port100FLForm", "100BASE-FL", 1, 186, 64, false, plat::clWhite},
        {"1.3.6.1.4.1.32473.10.36.1.4.5", "TPanel2Port100FLForm", "100BASE-FL", 2, 186, 65, false, plat::clBlack},
        {"1.3.6.1.4.1.32473.10.36.1.4.6", "TPanel2Port1000SXForm", "1000BASE-SX", 2, 186, 65, false, plat::clBlack},
        {"1.3.6.1.4.1.32473.10.36.1.4.7", "TPanel2Port1000LXForm", "1000BASE-LX", 2, 186, 65, false, plat::clBlack},
        {"1.3.6.1.4.1.32473.10.36.1.4.8", "TPanel2Port1000TXForm", "1000BASE-T", 2, 189, 69, true, plat::clBlack},
        {"1.3.6.1.4.1.32473.10.36.1.4.9", "TPanel2PortGbicForm", "GBIC", 2, 186, 65, false, plat::clBlack},
    };
    return modules;
}

const SlotModuleSpec* SlotModuleOf(const std::string& vendorType)
{
    // Searching backwards from position 0 can match only at the start, so this tests whether the
    // text begins with the prefix.
    if (vendorType.rfind(kVendorTypePrefix, 0) != 0)
        return nullptr;
    for (const SlotModuleSpec& m : SlotModules())
        if (vendorType == m.vendorType)
            return &m;
    return nullptr;
}

// ---- Slot module panels ----

TSlotModulePanel::TSlotModulePanel(const SlotModuleSpec& spec, plat::StatusPanel* status,
                                   PortDblClickHandler onPortDblClick)
    : plat::Form(nullptr), Spec(spec), status_(status), onPortDblClick_(std::move(onPortDblClick))
{
    // Skips the leading "T" of the class name: "TPanel2PortGbicForm" gives an object named
    // "Panel2PortGbicForm".
    setObjectName(spec.formClass + 1);
    setBorderStyle(plat::bsNone);
    FormCreate();
}

TSlotModulePanel::~TSlotModulePanel()
{
    // The LED control draws on child panels of this form. Qt destroys those children after this
    // body, so the control has to go first.
    delete LedControl;
}

// Null for a name the module's layout does not have, such as "LedPort2Link" on a one-port module.
plat::Panel* TSlotModulePanel::LedPanel(const std::string& name) const
{
    auto it = ledPanels_.find(name);
    return it == ledPanels_.end() ? nullptr : it->second;
}

// Draws the picture anew for the given area, for example 184 x 62 instead of a design size of 187
// x 66. Buttons and LED panels keep their design positions, so the area should stay close to the
// design size.
void TSlotModulePanel::FitTo(QSize area)
{
    resize(area);
    if (auto* image = client()->findChild<QLabel*>("Image1", Qt::FindDirectChildrenOnly)) {
        image->setPixmap(SlotModulePicture(area.width(), area.height(), Spec.title, Spec.gigabitCopper));
        image->setGeometry(0, 0, area.width(), area.height());
    }
}

void TSlotModulePanel::FormCreate()
{
    QWidget* c = client();
    setClientSize(Spec.width, Spec.height);
    makePicture(c, SlotModulePicture(Spec.width, Spec.height, Spec.title, Spec.gigabitCopper));

    // The buttons and LED panels at the places of the module's design.
    std::vector<SlotLedPlace> leds;
    // Chooses one of three layouts: two copper ports with extra 1000M panels, one port, or two
    // ports. The buttons stand for ports 25 and 26 in each, and the LED bytes 51 and 53 are the
    // first bytes of those ports.
    if (Spec.gigabitCopper) {
        SpeedButton1 = makePortButton(c, "SpeedButton1", 25, QRect(58, 25, 23, 22));
        SpeedButton2 = makePortButton(c, "SpeedButton2", 26, QRect(126, 25, 23, 22));
        leds = {{"LedPort1Link", 25, 32, "51"},
                {"LedPort1Act", 25, 40, "51"},
                {"LedPort2Link", 91, 32, "53"},
                {"LedPort2Act", 91, 40, "53"}};
        // Created apart from the leds list because they get no LED row by default: only
        // addGigabitLed gives them one, after it has read the port's speed.
        makeLedPanel(c, "LedPort11000M", 25, 24, 7, 7, plat::clWhite);
        makeLedPanel(c, "LedPort21000M", 91, 24, 7, 7, plat::clWhite);
    } else if (Spec.ports == 1) {
        SpeedButton1 = makePortButton(c, "SpeedButton1", 25, QRect(54, 28, 34, 22));
        leds = {{"LedPort1Link", 39, 29, "51"}, {"LedPort1Act", 39, 39, "51"}};
    } else {
        SpeedButton1 = makePortButton(c, "SpeedButton1", 25, QRect(54, 27, 34, 22));
        SpeedButton2 = makePortButton(c, "SpeedButton2", 26, QRect(122, 27, 34, 22));
        leds = {{"LedPort1Link", 39, 29, "51"},
                {"LedPort1Act", 39, 39, "51"},
                {"LedPort2Link", 105, 29, "53"},
                {"LedPort2Act", 105, 39, "53"}};
    }
    for (TPortButton* b : {SpeedButton1, SpeedButton2}) {
        // One-port modules have no second button.
        if (!b)
            continue;
        b->OnClick = [this](TPortButton* button) { SpeedButton1Click(button); };
        b->OnDblClick = [this](TPortButton* button) { SpeedButton1DblClick(button); };
    }
    // Enters the 1000M panels into the map so that addGigabitLed can find them through LedPanel.
    // On the other layouts findChild returns null and nothing is entered.
    for (const char* name : {"LedPort11000M", "LedPort21000M"})
        if (auto* p = c->findChild<plat::Panel*>(name))
            ledPanels_[name] = p;

    // 1. The LED control, 2. a row per LED panel.
    LedControl = new devlib::CvSnmpSVIOIDsLedPanelsControl(nullptr, this);
    LedControl->setObjectName("LedControl");
    LedControl->Bind(FrontPanelLedOIDs, Spec.offColour);
    for (const SlotLedPlace& l : leds) {
        plat::Panel* panel = makeLedPanel(c, l.name, l.left, l.top, 7, 7, plat::clWhite);
        ledPanels_[l.name] = panel;
        // Adds a row with a single LED on a panel of its own, so each port's link and activity
        // panels are served separately.
        LedControl->AddLedRow(0, l.bytes, panel, 1, 10, plat::stRectangle, 6, 6, 0x80, 7, FrontPanelLedColours);
    }
    // 3. The 1000M LEDs of ports running at 1 Gbit/s.
    if (Spec.gigabitCopper) {
        addGigabitLed(1);
        addGigabitLed(2);
    }
    // 4. Status lines, 5. polling.
    LedControl->SetStatusTarget("Module Led Status", status_, nullptr);
    LedControl->SetFlags(devlib::CV_FLAG_CHUNKS);
    // Comes last, when the rows, including those addGigabitLed may add, are complete.
    LedControl->StartPolling(3000, 30, 6);
}

// Here port is the position in the module, 1 or 2, not the switch's port number 25 or 26. The
// speed is examined once, while the panel is built, so a port that changes speed later neither
// gains nor loses its 1000M LED.
void TSlotModulePanel::addGigabitLed(int port)
{
    auto* speed = new devlib::CvSnmpOIDsControl(this, this);
    speed->setObjectName(port == 1 ? "Port1Status" : "Port2Status");
    PortSpeed[port - 1] = speed;
    devlib::OidDescriptor* table = port == 1 ? Port1StatusOIDs : Port2StatusOIDs;
    speed->Bind(table, devlib::CV_MODE_SCALAR, 0);
    speed->Refresh(1);
    plat::Panel* panel = LedPanel(port == 1 ? "LedPort11000M" : "LedPort21000M");
    // Without an answer the 1000M panel stays white, gets no LED row, and the status text left by
    // the read is cleared. The rest of the module panel is still built.
    if (speed->Wait(1, 0) != devlib::CV_STATE_DONE) {
        status_->setText("");
        return;
    }
    // The value pointer can be null; the empty text then matches neither speed and the panel stays
    // white.
    const std::string value = table[0].value ? *table[0].value : std::string();
    // Bytes 52 and 54 are the second bytes of ports 25 and 26, following the same 2p+2 as on the
    // front panel.
    if (value == "6" || value == "7")
        LedControl->AddLedRow(0, port == 1 ? "52" : "54", panel, 1, 10, plat::stRectangle, 6, 6, 0x80, 7,
                              FrontPanelLedColours);
    else
        panel->setColor(plat::clWhite);
}

void TSlotModulePanel::SpeedButton1Click(TPortButton* button)
{
    pressPortButton(PressedPortButton, button);
}

void TSlotModulePanel::SpeedButton1DblClick(TPortButton* button)
{
    // Has to come before the handler: that takes no port number, so SelectedPort is what tells
    // which button was meant.
    pressPortButton(PressedPortButton, button);
    if (onPortDblClick_)
        onPortDblClick_();
}

// ---- Front panel ----

TVsm7422PanelForm::TVsm7422PanelForm(plat::StatusPanel* status, PortDblClickHandler onPortDblClick)
    : plat::Form(nullptr), status_(status), onPortDblClick_(std::move(onPortDblClick))
{
    setObjectName("Vsm7422PanelForm");
    setBorderStyle(plat::bsNone);
    // Set before FormCreate, so the global is already valid while the panel is being built.
    Vsm7422PanelForm = this;
    FormCreate();
}

TVsm7422PanelForm::~TVsm7422PanelForm()
{
    // The module panel's LEDs stop before this panel's.
    delete SlotModule;
    delete LedControl;
    if (Vsm7422PanelForm == this)
        Vsm7422PanelForm = nullptr;
}

// Turns the 1-based port into an index of buttons_, which holds the 24 front ports in order. Port
// 0 and ports 25 and 26 give null, the latter because their buttons belong to the slot module's
// panel.
TPortButton* TVsm7422PanelForm::Button(int port) const
{
    return port >= 1 && size_t(port) <= buttons_.size() ? buttons_[size_t(port - 1)] : nullptr;
}

plat::Panel* TVsm7422PanelForm::LedPanel(const std::string& name) const
{
    auto it = ledPanels_.find(name);
    return it == ledPanels_.end() ? nullptr : it->second;
}

void TVsm7422PanelForm::FormCreate()
{
    setClientSize(686, 132);
    auto* MainPanel = new plat::Panel(client());
    MainPanel->setObjectName("MainPanel");
    MainPanel->setColor(plat::clWhite);
    MainPanel->setBevelOuter(plat::bvNone);
    MainPanel->setFrameStyle(QFrame::Box | QFrame::Plain);
    MainPanel->setGeometry(0, 0, 686, 132);
    Image1 = makePicture(MainPanel, FrontPanelPicture());
    // Moves the picture inside the frame drawn around MainPanel; makePicture places it at 0, 0.
    Image1->move(2, 2);
    // A QLabel has no click signal, so its mouse presses are caught in eventFilter.
    Image1->installEventFilter(this);

    for (int port = 1; port <= 24; ++port) {
        // Two ports share a column: ports 7 and 8 both give pair 3 and left edge 214, with 7 in
        // the upper row at 45 and 8 in the lower at 71.
        const int pair = (port - 1) / 2;
        auto* b = makePortButton(MainPanel, "SB_Port" + std::to_string(port), port,
                                 QRect(kPairLeft[pair], port % 2 ? 45 : 71, 23, 23));
        b->OnClick = [this](TPortButton* button) { SB_Port1Click(button); };
        b->OnDblClick = [this](TPortButton* button) { SB_Port1DblClick(button); };
        // Appended in port order, which Button() relies on.
        buttons_.push_back(b);
    }
    for (const LedPanelPlace& l : kLedPanels)
        ledPanels_[l.name] = makeLedPanel(MainPanel, l.name, l.left, l.top, l.width, l.height, kLedPanelColour);
    SlotPanel = makeLedPanel(MainPanel, "SlotPanel", 481, 37, 184, 62, plat::clBlack);
    // Stays hidden: it only holds the rows of the entity table for ShowSlotModule to search.
    LV_MoudleInfo = new plat::ListView(MainPanel);
    LV_MoudleInfo->setObjectName("LV_MoudleInfo");
    LV_MoudleInfo->setViewStyle(plat::vsReport);
    LV_MoudleInfo->setGridLines(true);
    LV_MoudleInfo->setVisible(false);

    // 1. The LED control; 2. the LED rows: power, console, then per port panel the second LEDs
    // before the first ones.
    LedControl = new devlib::CvSnmpSVIOIDsLedPanelsControl(nullptr, this);
    LedControl->setObjectName("LedControl");
    LedControl->Bind(FrontPanelLedOIDs, plat::clBlack);
    for (const LedPanelPlace& l : kLedPanels) {
        plat::Panel* panel = ledPanels_[l.name];
        // Power and console have one LED each and are done after a single row.
        if (!l.secondLeds) {
            LedControl->AddLedRow(0, l.firstLeds, panel, 1, 10, plat::stRectangle, 5, 5, 0x80, 7, FrontPanelLedColours);
            continue;
        }
        LedControl->AddLedRow(0, l.secondLeds, panel, 16, 20, plat::stRectangle, 6, 6, 0x80, 7, FrontPanelLedColours);
        LedControl->AddLedRow(0, l.firstLeds, panel, 4, 20, plat::stRectangle, 6, 6, 0x80, 7, FrontPanelLedColours);
    }
    // 3. Status lines, 4. flags, 5. the slot module, 6. polling.
    LedControl->SetStatusTarget("Led Status", status_, nullptr);
    LedControl->SetFlags(devlib::CV_FLAG_CHUNKS);
    // Runs before this panel starts polling. It waits for the entity table, and a recognised
    // module starts its own LED polling while being created.
    ShowSlotModule();
    LedControl->StartPolling(3000, 30, 6);
}

// Reads the entity table into the hidden list, searches it for the slot's row and builds the panel
// of the module whose vendor type is found there. An unknown type ends without a module panel.
void TVsm7422PanelForm::ShowSlotModule()
{
    ModuleInfoControl = new devlib::CvSnmpOIDsListviewControl(this, this);
    ModuleInfoControl->setObjectName("ModuleInfoControl");
    ModuleInfoControl->Attach(LV_MoudleInfo, EntityPhysicalOIDs, devlib::CV_MODE_TABLE, 0);
    ModuleInfoControl->SetStatusTarget("Module Info", status_, nullptr);
    ModuleInfoControl->Refresh(1);
    // A failed read puts the error in the status bar but does not return: whatever rows the list
    // holds are still examined below.
    if (ModuleInfoControl->Wait(1, 0) != devlib::CV_STATE_DONE) {
        status_->setText(kModuleTypeError);
        SlotPanel->setVisible(true);
    }
    // The first row (the chassis) is not examined; the last row examined decides the visibility.
    // The cells after the index: description, vendor type, class, name.
    const plat::ListItems& items = LV_MoudleInfo->items();
    for (int i = 1; i < items.count(); ++i) {
        const plat::ListItem* item = items.item(i);
        // The row constants count the index as a column of its own, while subItem starts after it,
        // hence the minus one here and for the vendor type.
        if (item->subItem(kEntityRowName - 1) == kSlotModuleName) {
            // Kept when later rows do not match, so the type found survives the rest of the loop
            // even if the visibility changes again.
            SlotModuleType = item->subItem(kEntityRowVendorType - 1);
            SlotPanel->setVisible(true);
        } else {
            SlotPanel->setVisible(false);
        }
    }
    const SlotModuleSpec* spec = SlotModuleOf(SlotModuleType);
    if (!spec)
        return;
    SlotModule = new TSlotModulePanel(*spec, status_, onPortDblClick_);
    SlotModule->setParent(SlotPanel, Qt::Widget);
    SlotModule->move(0, 0);
    // A row after the module's own may have hidden the slot in the loop; with a known module it
    // has to be visible again.
    SlotPanel->setVisible(true);
    // The module is built at its design size and only now fitted to the slot's 184 x 62. The
    // show() afterwards is needed because setParent hides the widget.
    SlotModule->FitTo(SlotPanel->size());
    SlotModule->show();
}

void TVsm7422PanelForm::SB_Port1Click(TPortButton* button)
{
    pressPortButton(PressedPortButton, button);
}

void TVsm7422PanelForm::SB_Port1DblClick(TPortButton* button)
{
    pressPortButton(PressedPortButton, button);
    if (onPortDblClick_)
        onPortDblClick_();
}

// A click beside the buttons releases the pressed one of the front panel. SelectedPort keeps its
// value, and a button pressed in the slot module stays as it is.
void TVsm7422PanelForm::Image1Click()
{
    if (PressedPortButton)
        PressedPortButton->SetDown(false);
    PressedPortButton = nullptr;
}

bool TVsm7422PanelForm::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the press of any mouse button and returns true, so the label itself never sees the
    // event. Everything else goes on to the base class.
    if (watched == Image1 && event->type() == QEvent::MouseButtonPress) {
        Image1Click();
        return true;
    }
    return plat::Form::eventFilter(watched, event);
}

} // namespace vsm7422
