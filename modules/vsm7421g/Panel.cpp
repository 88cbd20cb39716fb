/*
 * Builds the front panel from tables: the chassis picture, the port buttons, the LED strips and
 * the SNMP controls behind the LEDs. A click on a button goes through SB_Uplink1Click into
 * SelectedPort, and PressedPort hands that port on only while its button is still down. The LEDs
 * follow PanelLedOIDs through LedPanels; LED 51 is also switched by a separate link read that the
 * timer repeats. FormCreate runs from the constructor and its steps build on each other: strips
 * before LED rows, the answer handler before the first read.
 */
#include "Panel.h"

#include "Pictures.h"
#include "Portconfig.h"
#include "Tables.h"

#include <devlib/controls/CvSnmpOIDsLedsControl.h>
#include <devlib/controls/CvTimer.h>
#include <modules/vsm7421g/logic/SwitchLogic.h>
#include <plat/Color.h>
#include <plat/Controls.h>

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace vsm7421g {

using devlib::CV_ACCESS_READ;
using devlib::CV_TYPE_BINARY;
using devlib::CV_TYPE_INTEGER;
using devlib::OidDescriptor;

TPanelForm* PanelForm = nullptr;

namespace {

// ChassisPicture fills its LED field with the same shade, so the strips blend into the picture;
// change both together. The low byte is red: 0x70 red, 0x40 green, 0x40 blue.
constexpr plat::TColor kPanelColour = 4210800; // 0x404070

// One strip of LEDs. `row` is the index of its entry in PanelLedOIDs, and `bytes` has one number
// per LED, separated by commas.
struct LedRowPlace {
    const char* panel;
    int left;
    int top;
    int row;
    const char* bytes;
    int gap;
};

// In the order the LEDs are added, which numbers them (0 .. 51).
const LedRowPlace kLedRows[] = {
    {"PowerLedPanel", 35, 22, 0, "0", 10},
    {"ConsoleLedPanel", 113, 22, 0, "1", 10},
    {"OddPortLedPanelA", 98, 58, 1, "0,4,8,12,16,20,24,28,32,36,40", 10},
    {"OddPortLedPanelM", 98, 43, 1, "1,5,9,13,17,21,25,29,33,37,41", 10},
    {"EvenPortLedPanelA", 98, 97, 1, "2,6,10,14,18,22,26,30,34,38,42", 10},
    {"EvenPortLedPanelM", 98, 79, 1, "3,7,11,15,19,23,27,31,35,39,43", 10},
    {"Slot1LedPanelM", 70, 43, 2, "0,2", 8},
    {"Slot1LedPanelA", 70, 58, 2, "1,3", 8},
    {"Slot2GigaLedPanel", 158, 22, 3, "0,1", 16},
};

// Counts the commas and adds one, so "0,2" gives 2. An empty list would still count as 1.
int countOf(const char* list)
{
    int n = 1;
    for (const char* c = list; *c; ++c)
        n += *c == ',';
    return n;
}

} // namespace

OidDescriptor GigaLinkStatusOIDs[] = {
    {"1.3.6.1.4.1.32473.11.24.3.1.1.4.3.1", "Link Status", CV_TYPE_INTEGER, CV_ACCESS_READ, kLinkLabels}, {}};

// The order is fixed by `row` in kLedRows: 0 is the system LEDs, 1 the ports, 2 the slot, 3 the
// Gigabit ports. The empty entry ends the table.
OidDescriptor PanelLedOIDs[] = {{"1.3.6.1.4.1.32473.11.24.1.1.7.0", "System Leds", CV_TYPE_BINARY, CV_ACCESS_READ},
                                {"1.3.6.1.4.1.32473.11.24.2.1.1.6.1", "Port Leds", CV_TYPE_BINARY, CV_ACCESS_READ},
                                {"1.3.6.1.4.1.32473.11.24.2.1.1.6.2", "Slot Leds", CV_TYPE_BINARY, CV_ACCESS_READ},
                                {"1.3.6.1.4.1.32473.11.24.2.1.1.6.3", "Giga Leds", CV_TYPE_BINARY, CV_ACCESS_READ},
                                {}};

TPanelForm::TPanelForm(QWidget* owner, plat::StatusPanel* statusTarget) : plat::Form(owner), statusTarget_(statusTarget)
{
    setObjectName("PanelForm");
    setCaption("VSM-7421G Panel");
    setBorderStyle(plat::bsNone);
    PanelForm = this;
    FormCreate();
}

TPanelForm::~TPanelForm()
{
    // A panel created later has taken over the pointer, and then it must stay as it is.
    if (PanelForm == this)
        PanelForm = nullptr;
    // The timer is given no owner, and its callback uses this form and GigaLinkReader, so it has
    // to go while both still exist.
    delete GigaStatusTimer;
}

void TPanelForm::FormCreate()
{
    QWidget* client = this->client();
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, plat::toQColor(kPanelColour));
    client->setPalette(palette);

    PanelImage = new QLabel(client);
    PanelImage->setObjectName("PanelImage");
    PanelImage->setPixmap(ChassisPicture());
    PanelImage->setGeometry(0, 0, 629, 113);
    // A QLabel has no click signal; eventFilter picks the mouse press out instead. The buttons and
    // strips are created after the label, so they lie above it.
    PanelImage->installEventFilter(this);
    setClientSize(629, 113);

    // 1. The port buttons.
    const QPixmap utp = PortGlyphPicture(PortGlyph::Utp);
    for (const ButtonPlace& place : PanelButtonPlaces()) {
        auto* b = new TPortButton(client);
        b->setObjectName(QString::fromStdString(place.name));
        b->setGeometry(place.left, place.top, 20, 20);
        b->setIcon(utp);
        b->setIconSize(QSize(20, 20));
        b->Tag = place.tag;
        b->GroupIndex = place.group;
        // All the buttons share these two handlers and are told apart by the pointer passed in;
        // Tag and GroupIndex then identify the port.
        b->OnClick = [this](TPortButton* button) { SB_Uplink1Click(button); };
        b->OnDblClick = [this](TPortButton* button) { SB_Uplink1DblClick(button); };
        buttons_[place.name] = b;
    }

    // 2. The LED panels.
    for (const LedRowPlace& r : kLedRows) {
        auto* panel = new plat::Panel(client);
        panel->setObjectName(r.panel);
        panel->setColor(kPanelColour);
        // The long port rows have a fixed width of 164. The others get 5 pixels per LED, the gaps
        // between them and 2 spare: "0,2" with gap 8 gives 2 + 2 * 13 - 8 = 20.
        const int width = r.panel[0] == 'O' || r.panel[0] == 'E' ? 164 : 2 + countOf(r.bytes) * (r.gap + 5) - r.gap;
        panel->setGeometry(r.left, r.top, width, 7);
        ledPanels_[r.panel] = panel;
    }

    // 3. The link of the second Gigabit port.
    GigaLinkReader = new devlib::CvSnmpOIDsControl(this, this);
    GigaLinkReader->setObjectName("GigaLinkReader");
    GigaLinkReader->Bind(GigaLinkStatusOIDs, devlib::CV_MODE_SCALAR, 0);

    // 4. The LEDs, numbered in the order of the table.
    LedPanels = new devlib::CvSnmpSVIOIDsLedPanelsControl(nullptr, this);
    LedPanels->setObjectName("LedPanels");
    LedPanels->Bind(PanelLedOIDs, plat::clBlack);
    // Going through the same table again keeps the numbering: 46 LEDs in the first six strips, 46
    // to 49 for the slot, 50 and 51 for Gigabit. A row inserted before the last one would shift
    // kGigaLinkLed.
    for (const LedRowPlace& r : kLedRows)
        LedPanels->AddLedRow(r.row, r.bytes, ledPanels_[r.panel], 1, r.gap, plat::stRectangle, 5, 5, 0x80, 7);

    // 5. Each poll writes its line into the main window's status bar.
    LedPanels->SetStatusTarget("Led Status", statusTarget_, nullptr);

    // 6. The second Gigabit LED is on only while its port has a link; every answer of the link
    // read decides, so a timer tick never waits inside the tick.
    LedPanels->EnableLed(kGigaLinkLed, false);
    // Set before the first Refresh so that its answer is handled too. A failed read, a missing
    // value or a text other than "link-pass" turns the LED off.
    GigaLinkReader->ShowStatusEvent = [this](uint32_t, const devlib::CvSnmpError& result) {
        const bool pass =
            result.status == 0 && GigaLinkStatusOIDs[0].value && *GigaLinkStatusOIDs[0].value == "link-pass";
        LedPanels->EnableLed(kGigaLinkLed, pass);
    };
    GigaLinkReader->Refresh(1);
    GigaLinkReader->Wait(1, 0);

    GigaStatusTimer = new devlib::CvTimer([this] { GigaStatusTimerTimer(); });
    GigaStatusTimer->setInterval(3000);
}

TPortButton* TPanelForm::Button(const std::string& name) const
{
    auto it = buttons_.find(name);
    return it == buttons_.end() ? nullptr : it->second;
}

plat::Panel* TPanelForm::LedPanel(const std::string& name) const
{
    auto it = ledPanels_.find(name);
    return it == ledPanels_.end() ? nullptr : it->second;
}

// PanelImageClick releases the button but leaves SelectedPort set, so the pointer alone doesn't
// prove a selection; Down() has to be checked as well.
TPortButton* TPanelForm::PressedPort() const
{
    return SelectedPort && SelectedPort->Down() ? SelectedPort : nullptr;
}

void TPanelForm::SB_Uplink1Click(TPortButton* button)
{
    // The old button is released before the new one is pressed. In the reverse order, a click on
    // the button already selected would leave it up.
    if (SelectedPort)
        SelectedPort->SetDown(false);
    SelectedPort = button;
    button->SetDown(true);
}

void TPanelForm::SB_Uplink1DblClick(TPortButton* button)
{
    // Selecting first makes sure that PressedPort returns this button and not null, which would
    // list every port.
    SB_Uplink1Click(button);
    OpenPortConfigForm(PressedPort());
}

void TPanelForm::PanelImageClick()
{
    if (SelectedPort)
        SelectedPort->SetDown(false);
}

void TPanelForm::GigaStatusTimerTimer()
{
    // A tick that finds the previous read still waiting for its answer is skipped.
    if (!GigaLinkReader->Idle())
        return;
    GigaLinkReader->Refresh(1);
}

// Returning true consumes the press on the picture. Other events go on to the base class.
bool TPanelForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PanelImage && event->type() == QEvent::MouseButtonPress) {
        PanelImageClick();
        return true;
    }
    return plat::Form::eventFilter(watched, event);
}

} // namespace vsm7421g
