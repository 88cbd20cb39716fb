/*
 * Draws the panels of the chassis view and wires their port buttons and LEDs. CreatePanel picks
 * the class and attaches the window. A constructor first lays out LED panels and buttons, then
 * creates the LED control and ties bits of the polled bytes to the LED panels by their position in
 * LedPanels. Clicks go back to the chassis window, which holds the selection shared by all panels.
 */
#include "Panels.h"

#include "FormConventions.h"
#include "Portconfig.h"

#include <plat/Controls.h>
#include <plat/Events.h>

#include <QLabel>
#include <QPainter>

namespace vsm9000 {

using namespace devlib;

// State 0 is white and state 1 is green; the entry with colour -1 ends the list.
const LedColor ChassisLedColours[] = {{0, 0xFFFFFF}, {1, 0x00FF00}, {0, -1}};

namespace {

constexpr int kPanelWidth = 600;
constexpr int kPanelHeight = 77;
// Left edges of the 16 ports in four groups of four, with a wider gap after ports 4, 8 and 12. LED
// and button of a port share the edge.
constexpr int kTxColumns[16] = {66, 92, 119, 146, 188, 214, 242, 269, 309, 336, 362, 388, 430, 456, 482, 509};

// What differs between the panel classes; ports and buttonWidth are 0 where a panel has no port
// buttons.
struct ClassLook {
    PanelClass panelClass;
    const char* formName;
    const char* title;
    int ports;
    int buttonWidth;
};

const ClassLook kLooks[] = {
    {PanelClass::Tx, "PanelTxForm", "10/100Base-TX x 16", 16, 23},
    {PanelClass::Fx12, "Panel12FxForm", "100Base-FX x 12", 12, 22},
    {PanelClass::Sx, "PanelSxForm", "1000Base-SX x 2", 2, 23},
    {PanelClass::Lx, "PanelLxForm", "1000Base-LX x 2", 2, 23},
    {PanelClass::Sc, "PanelScForm", "1000Base-SX SC x 2", 2, 40},
    {PanelClass::ScLx, "PanelScLxForm", "1000Base-LX SC x 2", 2, 40},
    {PanelClass::Tx2, "Panel2TxForm", "1000Base-T x 2", 2, 23},
    {PanelClass::Top, "PanelTopForm", "VSM-9000 Chassis Switch", 0, 0},
    {PanelClass::None, "panelNullForm", "", 0, 0},
};

// A class missing from the table gets the look of an empty slot. That entry is addressed by its
// position, so it must stay at index 8 when rows are added.
const ClassLook& lookOf(PanelClass c)
{
    for (const ClassLook& l : kLooks)
        if (l.panelClass == c)
            return l;
    return kLooks[8];
}

// The front of a module, the chassis head or an empty slot, drawn in code.
QPixmap frontPicture(const ClassLook& look)
{
    QPixmap picture(kPanelWidth, kPanelHeight);
    picture.fill(look.panelClass == PanelClass::None ? QColor(0x40, 0x40, 0x48) : QColor(0x58, 0x60, 0x70));
    QPainter p(&picture);
    p.setPen(QColor(0x20, 0x20, 0x20));
    p.drawRect(0, 0, kPanelWidth - 1, kPanelHeight - 1);
    for (int x : {8, kPanelWidth - 16})
        p.drawEllipse(x, kPanelHeight / 2 - 4, 8, 8); // the screws
    p.setPen(QColor(0xE0, 0xE0, 0xE0));
    p.drawText(QRect(20, 52, kPanelWidth - 40, 20), Qt::AlignLeft | Qt::AlignVCenter, look.title);
    if (look.panelClass == PanelClass::Top) {
        p.drawText(QRect(52, 20, 120, 14), Qt::AlignLeft, "PWR  RUN  FAN");
        p.drawText(QRect(189, 24, 140, 14), Qt::AlignLeft, "CPU");
    }
    return picture;
}

// The picture is 4 narrower than the button, and the dark socket keeps 3 free on either side: a
// button of 23 gives a picture of 19 with a socket of 13.
QPixmap portGlyph(int width)
{
    QPixmap glyph(width - 4, 16);
    glyph.fill(QColor(0x30, 0x30, 0x30));
    QPainter p(&glyph);
    p.fillRect(3, 4, glyph.width() - 6, 10, QColor(0x10, 0x10, 0x10));
    return glyph;
}

} // namespace

TChassisPanel::TChassisPanel(QWidget* owner, const char* name, PanelClass panelClass)
    : plat::Form(owner), Class(panelClass)
{
    setObjectName(name);
    setBorderStyle(plat::bsNone);
    setClientSize(kPanelWidth, kPanelHeight);
    // The picture is the first child, so the LED panels and buttons created later lie above it and
    // receive their own clicks.
    Image1 = new QLabel(client());
    Image1->setObjectName("Image1");
    Image1->setGeometry(0, 0, kPanelWidth, kPanelHeight);
    Image1->setPixmap(frontPicture(lookOf(panelClass)));
    plat::events(Image1).OnClick = [this](QObject*) { Image1Click(); };
}

// The order of the calls matters: the LED rows find their panels by index in LedPanels, not by
// name.
plat::Panel* TChassisPanel::addLedPanel(const std::string& name, int left, int top, int width, int height)
{
    auto* panel = new plat::Panel(client());
    panel->setObjectName(QString::fromStdString(name));
    panel->setGeometry(left, top, width, height);
    panel->setCaption("");
    panel->show();
    LedPanels.push_back(panel);
    return panel;
}

// Must run before the first AddLedRow, which goes through LedControl.
void TChassisPanel::createLedControl(OidDescriptor* table)
{
    LedControl = new CvSnmpSVIOIDsLedPanelsControl(this, this);
    LedControl->setObjectName("LedControl");
    LedControl->Bind(table, plat::clBlack);
}

void TChassisPanel::Image1Click()
{
    if (Chassis)
        Chassis->ReleasePortButton(this);
}

// SelectedPortButton is set first because SelectPortButton compares it with the button pressed
// before. The port number comes from the button's Tag and the slot from the panel's instance,
// since each panel numbers its ports from 1.
void TChassisPanel::SpeedButtonClick(modules::TPortButton* button)
{
    if (!Chassis)
        return;
    Chassis->SelectedPortButton = button;
    Chassis->SelectPortButton(this);
    Chassis->SelectedPort = button->Tag;
    Chassis->SelectSlotOfPanel(this);
}

void TChassisPanel::SpeedButton1DblClick(modules::TPortButton*)
{
    // The first click of the double-click has selected the port.
    ShowSettingsForm<TPortConfigForm>(nullptr, Chassis);
}

// Serves all module classes: the loop places one LED panel and one button per port, and the second
// part assigns the LED bits.
TModulePanelForm::TModulePanelForm(QWidget* owner, PanelClass panelClass)
    : TChassisPanel(owner, lookOf(panelClass).formName, panelClass)
{
    const ClassLook& look = lookOf(panelClass);
    const int n = look.ports;
    for (int p = 1; p <= n; ++p) {
        int ledLeft, ledTop, ledWidth, ledHeight, left, top, height;
        // Three layouts. On Tx the LED sits above its button; on the others it sits to the left.
        // Port 3 of Fx12 has its LED at 40 * 3 + 25 = 145 and its button at 158; port 2 of a
        // two-port module has them at 385 and 400.
        if (panelClass == PanelClass::Tx) {
            ledLeft = left = kTxColumns[p - 1];
            ledTop = 12, ledWidth = 23, ledHeight = 9, top = 24, height = 23;
        } else if (panelClass == PanelClass::Fx12) {
            ledLeft = 40 * p + 25, ledTop = 34, ledWidth = ledHeight = 10;
            left = 40 * p + 38, top = 27, height = 24;
        } else {
            ledLeft = 240 * (p - 1) + 145, ledTop = 33, ledWidth = ledHeight = 10;
            left = 240 * (p - 1) + 160, top = 27;
            height = look.buttonWidth == 40 ? 23 : 22;
        }
        plat::Panel* led = addLedPanel("LedPanel" + std::to_string(p), ledLeft, ledTop, ledWidth, ledHeight);
        if (panelClass == PanelClass::Tx)
            led->setColor(0x696969);
        auto* button = new modules::TPortButton(client());
        button->setObjectName(QString::fromStdString("SpeedButton" + std::to_string(p)));
        button->Tag = p;
        button->GroupIndex = 1;
        button->setGeometry(left, top, look.buttonWidth, height);
        const QPixmap glyph = portGlyph(look.buttonWidth);
        button->setIcon(glyph);
        // Qt would otherwise scale the picture down to its default icon size.
        button->setIconSize(glyph.size());
        button->OnClick = [this](modules::TPortButton* b) { SpeedButtonClick(b); };
        button->OnDblClick = [this](modules::TPortButton* b) { SpeedButton1DblClick(b); };
        button->show();
        SpeedButtons.push_back(button);
    }

    createLedControl(ModuleLedOIDs);
    // One byte covers two ports, so 16 ports need 8 bytes, 12 need 6 and 2 need 1. This must agree
    // with the port counts in kLooks, or the indexes below leave LedPanels.
    const int bytes = panelClass == PanelClass::Tx ? 8 : panelClass == PanelClass::Fx12 ? 6 : 1;
    const bool tx = panelClass == PanelClass::Tx;
    for (int k = 0; k < bytes; ++k) {
        const std::string byte = std::to_string(k);
        // Byte k belongs to ports 2k + 1 and 2k + 2, which are at indexes 2k and 2k + 1. The odd
        // port uses the upper four bits and the even port the lower: 0x08 in byte 3 lights port 8.
        plat::Panel* odd = LedPanels[size_t(2 * k)];
        plat::Panel* even = LedPanels[size_t(2 * k + 1)];
        const int h = tx ? 5 : 10;
        LedControl->AddLedRow(0, byte, odd, 0, 12, plat::stRectangle, 10, h, 0, 0x80, ChassisLedColours);
        LedControl->AddLedRow(0, byte, even, 0, 12, plat::stRectangle, 10, h, 0, 0x08, ChassisLedColours);
        // Tx ports have a second lamp in the right half of the same LED panel, driven by the next
        // lower bit.
        if (tx) {
            LedControl->AddLedRow(0, byte, odd, 12, 12, plat::stRectangle, 10, h, 0, 0x40, ChassisLedColours);
            LedControl->AddLedRow(0, byte, even, 12, 12, plat::stRectangle, 10, h, 0, 0x04, ChassisLedColours);
        }
    }
    LedControl->SetFlags(CV_FLAG_QUIET_FAIL | CV_FLAG_CHUNKS);
}

// The three status LED panels are added first and take indexes 0 to 2; the eight CPU ones follow
// at 3 to 10, hence the index 2 + k below.
TPanelTopForm::TPanelTopForm(QWidget* owner) : TChassisPanel(owner, "PanelTopForm", PanelClass::Top)
{
    static const int kCpuLeft[8] = {189, 206, 223, 240, 256, 272, 289, 306};
    for (int j = 1; j <= 3; ++j)
        addLedPanel("LedPanel" + std::to_string(j), 40 * (j - 1) + 60, 37, 13, 13);
    for (int k = 1; k <= 8; ++k)
        addLedPanel("CPU_Panel" + std::to_string(k), kCpuLeft[k - 1], 40, 10, 10);
    createLedControl(ChassisTopLedOIDs);
    const uint8_t statusMasks[3] = {0x80, 0x40, 0x20};
    for (int j = 0; j < 3; ++j)
        LedControl->AddLedRow(0, "0", LedPanels[size_t(j)], 0, 12, plat::stRectangle, 12, 12, 0, statusMasks[j],
                              ChassisLedColours);
    // These rows pass the bar number k where the status rows pass a bit mask, and 1 instead of 0
    // before it. LedColour tells the two kinds apart by that 1.
    for (int k = 1; k <= 8; ++k)
        LedControl->AddLedRow(0, "1", LedPanels[size_t(2 + k)], 0, 12, plat::stRectangle, 12, 12, 1, uint8_t(k),
                              ChassisLedColours);
    LedControl->SetFlags(CV_FLAG_QUIET_FAIL | CV_FLAG_CHUNKS);
    LedControl->LedStateEvent = [this](int led, uint8_t byte, bool& blink, plat::TColor& colour,
                                       const LedColor* colours, uint8_t colourMask, uint8_t blinkMask) {
        LedColour(led, byte, blink, colour, colours, colourMask, blinkMask);
    };
}

// Colours the CPU LEDs as a bar and leaves the status LEDs to the control's own bit test.
void TPanelTopForm::LedColour(int led, uint8_t byte, bool& blink, plat::TColor& colour, const LedColor* colours,
                              uint8_t colourMask, uint8_t blinkMask)
{
    if (blinkMask == 0) {
        LedControl->LedState(led, byte, blink, colour, colours, colourMask, blinkMask);
        return;
    }
    // Here colourMask is the LED's number, so a byte of 3 turns LEDs 1 to 3 green and leaves 4 to
    // 8 white; 0 leaves the whole bar white.
    colour = byte < colourMask ? 0xFFFFFF : 0x00FF00;
}

// An empty slot has only the picture: no buttons and no LED control, which users of the stacker's
// entries must allow for.
TpanelNullForm::TpanelNullForm(QWidget* owner) : TChassisPanel(owner, "panelNullForm", PanelClass::None) {}

// Every class other than Top and None is a module with ports and shares one form class.
TChassisPanel* CreatePanel(PanelClass panelClass, TChassisWindow* chassis)
{
    TChassisPanel* panel = nullptr;
    switch (panelClass) {
    case PanelClass::Top: panel = new TPanelTopForm(nullptr); break;
    case PanelClass::None: panel = new TpanelNullForm(nullptr); break;
    default: panel = new TModulePanelForm(nullptr, panelClass); break;
    }
    // Set after construction, so the panel constructors cannot use the chassis, and the click
    // handlers test it for null.
    panel->Chassis = chassis;
    return panel;
}

} // namespace vsm9000
