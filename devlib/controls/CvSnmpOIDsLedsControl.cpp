/*
 * Polls a bound table and shows single bytes of its values as coloured, optionally flashing
 * shapes. StartPolling must come after Bind and creates both timers. The poll timer requests
 * readings, and OnValuesReceived turns each into a colour and blink flag stored in the LED's
 * record. The blink timer then repaints from those records without another reading, ending on the
 * stored colour. The panel variant only creates shapes from a list of byte indexes and registers
 * them as ordinary LEDs.
 */
#include "CvSnmpOIDsLedsControl.h"

#include <plat/Form.h>
#include <plat/Text.h>

#include <algorithm>

namespace devlib {

// The search stops at colour -1 before comparing values, so the 0 in the last entry never matches.
// A masked value of 0 therefore comes out black, like any value not listed.
const LedColor kDefaultLedColors[] = {
    {1, 0x000000}, {2, 0x00FF00}, {3, 0x0080FF}, {4, 0xFF0000}, {5, 0x0000FF}, {0, -1},
};

CvSnmpSVIOIDsLedsControl::CvSnmpSVIOIDsLedsControl(QObject* owner, plat::Form* form)
    : CvSnmpOIDsVisualControl(owner, form)
{
    if (form) {
        QPointer<CvSnmpSVIOIDsLedsControl> self(this);
        // The guarded pointer turns null if the control goes before the form does. With caNone the
        // form stays open, so polling goes on.
        form->hookClose(this, [self](QObject*, plat::CloseAction& action) {
            if (self && action != plat::caNone)
                self->StopPolling();
        });
    }
}

CvSnmpSVIOIDsLedsControl::~CvSnmpSVIOIDsLedsControl()
{
    // The timer callbacks hold a bare this, so both timers are stopped before members go. Unlike
    // StopPolling, this waits for nothing.
    if (pollTimer_)
        pollTimer_->stop();
    if (blinkTimer_)
        blinkTimer_->stop();
}

void CvSnmpSVIOIDsLedsControl::Bind(OidDescriptor* table, plat::TColor offColour)
{
    CvSnmpOIDsControl::Bind(table, CV_MODE_SCALAR, 0);
    offColour_ = offColour;
}

void CvSnmpSVIOIDsLedsControl::paint(const LedRecord& led, plat::TColor colour)
{
    // Leaves led.colour alone, which is how BlinkStep can paint black and still find the colour to
    // return to.
    if (!led.shape)
        return;
    led.shape->setBrushColor(colour);
    led.shape->setPenColor(colour);
    led.shape->show();
}

void CvSnmpSVIOIDsLedsControl::AddLed(int row, int byteIndex, plat::Shape* shape, uint8_t blinkMask, uint8_t colourMask,
                                      const LedColor* colours)
{
    LedRecord led;
    led.row = row;
    led.byteIndex = byteIndex;
    led.shape = shape;
    led.blinkMask = blinkMask;
    led.colourMask = colourMask;
    // The table is kept by pointer, not copied: a caller's own table must outlive the LED and end
    // with colour -1.
    led.colours = colours ? colours : kDefaultLedColors;
    leds_.push_back(led);
    paint(leds_.back(), plat::clBlack);
}

void CvSnmpSVIOIDsLedsControl::EnableLed(int led, bool enable)
{
    if (led < 0 || led >= int(leds_.size()))
        return;
    // Enabling paints nothing: the LED keeps the off colour until a reading or a blink step
    // repaints it.
    leds_[size_t(led)].enabled = enable;
    if (!enable)
        paint(leds_[size_t(led)], offColour_);
}

void CvSnmpSVIOIDsLedsControl::StartPolling(uint32_t readMs, uint32_t blinkMs, uint32_t blinkCount)
{
    if (!pollTimer_) {
        pollTimer_ = std::make_unique<CvTimer>([this] { pollTick(); });
        blinkTimer_ = std::make_unique<CvTimer>([this] { blinkTick(); });
    }
    pollTimer_->setInterval(readMs);
    pollTimer_->start();
    blinkTimer_->setInterval(blinkMs);
    // Flashing waits for the reading requested below; OnValuesReceived starts this timer again.
    blinkTimer_->stop();
    blinkCount_ = blinkCount;
    Refresh(1);
}

bool CvSnmpSVIOIDsLedsControl::Polling() const
{
    return pollTimer_ && pollTimer_->isActive();
}

int32_t CvSnmpSVIOIDsLedsControl::StopPolling()
{
    // Both timers stop before messages are processed, so the wait does not run with them still
    // active.
    if (pollTimer_)
        pollTimer_->stop();
    if (blinkTimer_)
        blinkTimer_->stop();
    while (blinking_)
        CvProcessMessages(0);
    return Wait(1, 1);
}

void CvSnmpSVIOIDsLedsControl::LedState(int, uint8_t byte, bool& blink, plat::TColor& colour, const LedColor* colours,
                                        uint8_t colourMask, uint8_t blinkMask)
{
    // Every bit of the mask must be set, and a zero mask never blinks. With blinkMask 0x80,
    // colourMask 0x70 and byte 0xB5, the LED blinks; 0x30 shifts down four places to 3, which the
    // default table shows as 0x0080FF.
    blink = blinkMask != 0 && (byte & blinkMask) == blinkMask;
    uint8_t v = byte & colourMask;
    if (colourMask)
        for (uint8_t m = colourMask; !(m & 1); m >>= 1)
            v >>= 1;
    colour = plat::clBlack;
    for (const LedColor* c = colours; c && c->colour != -1; ++c) {
        if (c->value == v) {
            colour = c->colour;
            break;
        }
    }
}

void CvSnmpSVIOIDsLedsControl::OnValuesReceived(OidDescriptor* table)
{
    // The blink timer runs once the values are shown, and only when an LED blinks: its steps
    // paint the blinking LEDs alone.
    struct StartBlink {
        CvSnmpSVIOIDsLedsControl& c;
        ~StartBlink()
        {
            // As a destructor this also runs on the early returns below. Before StartPolling there
            // is no blink timer, so a single reading shows steady colours.
            if (c.blinkTimer_ && std::any_of(c.leds_.begin(), c.leds_.end(), [](const LedRecord& led) {
                    return led.enabled && led.blink && led.shape;
                }))
                c.blinkTimer_->start();
        }
    } startBlink{*this};
    blinkStep_ = 0;
    const int rows = CountDescriptors(table);
    for (size_t i = 0; i < leds_.size(); ++i) {
        LedRecord& led = leds_[i];
        if (!led.enabled)
            continue;
        if (led.row < 0 || led.row >= rows)
            continue;
        const OidDescriptor& row = table[led.row];
        const std::string& text = RowValue(row);
        // Ends the whole pass, not just this LED: the ones after it keep their previous colour and
        // blink state.
        if (text.empty())
            return;
        std::string bytes;
        if (row.type == CV_TYPE_BINARY) {
            CvBinaryString b(text);
            bytes.assign(reinterpret_cast<const char*>(b.Data()), b.Length());
        } else if (plat::sameText(text, "(NULL)")) {
            return;
        } else {
            // Other types are read as characters: byte 1 of "123" is '2', 0x32, which a colour
            // mask of 0x07 turns into 2.
            bytes = text;
        }
        // An LED beyond the end of its value shows the off colour.
        if (led.byteIndex < 0 || size_t(led.byteIndex) >= bytes.size()) {
            led.colour = offColour_;
            led.blink = false;
            paint(led, offColour_);
            continue;
        }
        const uint8_t b = static_cast<uint8_t>(bytes[size_t(led.byteIndex)]);
        bool blink = false;
        plat::TColor colour = plat::clBlack;
        // A handler replaces LedState entirely; whatever it leaves unset stays steady black.
        if (LedStateEvent)
            LedStateEvent(int(i), b, blink, colour, led.colours, led.colourMask, led.blinkMask);
        else
            LedState(int(i), b, blink, colour, led.colours, led.colourMask, led.blinkMask);
        led.blink = blink;
        led.colour = colour;
        paint(led, colour);
    }
}

void CvSnmpSVIOIDsLedsControl::AfterResult(const CvSnmpError& result)
{
    // Only the paint changes: the records keep the colour and blink flag of the last good reading.
    if (result.status != 0)
        for (const LedRecord& led : leds_)
            paint(led, offColour_);
}

void CvSnmpSVIOIDsLedsControl::pollTick()
{
    // A tick that finds a request still running is dropped, not queued; the next tick tries again.
    if (pollTimer_ && pollTimer_->isActive() && State() != CV_STATE_BUSY)
        Refresh(1);
}

void CvSnmpSVIOIDsLedsControl::blinkTick()
{
    if (BlinkStep(blinkCount_) && blinkTimer_)
        blinkTimer_->stop();
}

bool CvSnmpSVIOIDsLedsControl::BlinkStep(uint32_t count)
{
    // Reporting the end here makes blinkTick stop the timer, so flashing does not paint over the
    // off colour after a failure.
    if (leds_.empty() || State() == CV_STATE_FAILED)
        return true;
    blinking_ = true;
    for (const LedRecord& led : leds_) {
        if (!led.enabled || !led.blink || !led.shape)
            continue;
        // The shape's present brush tells which half of the flash is due. Step number count always
        // paints the colour, so an LED never ends black by blinking: with count 2, a green one
        // goes black, green, green, and the third call returns true.
        if (led.shape->brushColor() != plat::clBlack && blinkStep_ != count)
            paint(led, plat::clBlack);
        else
            paint(led, led.colour);
    }
    blinking_ = false;
    if (blinkStep_ != count) {
        ++blinkStep_;
        return false;
    }
    blinkStep_ = 0;
    return true;
}

CvSnmpSVIOIDsLedPanelsControl::CvSnmpSVIOIDsLedPanelsControl(QObject* owner, plat::Form* form)
    : CvSnmpSVIOIDsLedsControl(owner, form)
{}

void CvSnmpSVIOIDsLedPanelsControl::AddLedRow(int row, const std::string& byteIndexes, plat::Panel* panel, int left,
                                              int gap, plat::ShapeType shapeType, int width, int height,
                                              uint8_t blinkMask, uint8_t colourMask, const LedColor* colours)
{
    CvNumList<uint32_t> list(',');
    list.Parse(byteIndexes);
    for (int i = 0; i < list.Count(); ++i) {
        auto* shape = new plat::Shape(panel);
        shape->setShape(shapeType);
        // The place in the list sets the position, not the byte index: with left 10, gap 4 and
        // width 12, the third shape starts at 10 + 2 * 16 = 42.
        shape->setGeometry(left + i * (gap + width), 1, width, height);
        shape->show();
        shapes_.push_back(shape);
        AddLed(row, int(list.Get(i)), shape, blinkMask, colourMask, colours);
    }
    if (panel) {
        panel->setBevelInner(plat::bvNone);
        panel->setBevelOuter(plat::bvNone);
    }
}

} // namespace devlib
