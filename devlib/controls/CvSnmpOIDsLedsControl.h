#pragma once
// A device's LEDs read from octet strings on a timer: each LED takes one byte of a row's value,
// turns it into a colour and a blink state through masks and a colour table, and blinking LEDs
// flash between black and their colour until the next reading.
#include "CvSnmpOIDsControl.h"
#include "CvTimer.h"

#include <plat/Color.h>
#include <plat/Controls.h>

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace devlib {

// One entry of an LED colour table; a table ends with an entry whose colour is -1.
struct LedColor {
    uint8_t value;
    plat::TColor colour;
};

// 1 black, 2 green, 3 orange, 4 blue, 5 red.
extern const LedColor kDefaultLedColors[];

struct LedRecord {
    int row = 0;
    int byteIndex = 0;
    plat::Shape* shape = nullptr;
    uint8_t blinkMask = 0;
    uint8_t colourMask = 0;
    const LedColor* colours = nullptr;
    plat::TColor colour = plat::clBlack;
    bool blink = false;
    bool enabled = true;
};

using CvLedStateEvent = std::function<void(int led, uint8_t byte, bool& blink, plat::TColor& colour,
                                           const LedColor* colours, uint8_t colourMask, uint8_t blinkMask)>;

class CvSnmpSVIOIDsLedsControl : public CvSnmpOIDsVisualControl {
public:
    CvSnmpSVIOIDsLedsControl(QObject* owner, plat::Form* form);
    ~CvSnmpSVIOIDsLedsControl() override;

    void Bind(OidDescriptor* table, plat::TColor offColour);
    void AddLed(int row, int byteIndex, plat::Shape* shape, uint8_t blinkMask, uint8_t colourMask,
                const LedColor* colours = nullptr);
    void EnableLed(int led, bool enable);
    void StartPolling(uint32_t readMs, uint32_t blinkMs, uint32_t blinkCount);
    int32_t StopPolling();
    virtual void LedState(int led, uint8_t byte, bool& blink, plat::TColor& colour, const LedColor* colours,
                          uint8_t colourMask, uint8_t blinkMask);
    CvLedStateEvent LedStateEvent;

    void OnValuesReceived(OidDescriptor* table) override;
    void AfterResult(const CvSnmpError& result) override;
    // One blink step with `count` steps in all; true when blinking is done.
    bool BlinkStep(uint32_t count);

    const std::vector<LedRecord>& Leds() const { return leds_; }
    plat::TColor OffColour() const { return offColour_; }
    bool Polling() const;

private:
    void paint(const LedRecord& led, plat::TColor colour);
    void pollTick();
    void blinkTick();

    std::vector<LedRecord> leds_;
    plat::TColor offColour_ = plat::clGray;
    std::unique_ptr<CvTimer> pollTimer_;
    std::unique_ptr<CvTimer> blinkTimer_;
    uint32_t blinkCount_ = 6;
    uint32_t blinkStep_ = 0;
    bool blinking_ = false;
};

class CvSnmpSVIOIDsLedPanelsControl : public CvSnmpSVIOIDsLedsControl {
public:
    CvSnmpSVIOIDsLedPanelsControl(QObject* owner, plat::Form* form);

    // One LED shape per byte index of the comma-separated list, in a row on the panel.
    void AddLedRow(int row, const std::string& byteIndexes, plat::Panel* panel, int left, int gap,
                   plat::ShapeType shapeType, int width, int height, uint8_t blinkMask, uint8_t colourMask,
                   const LedColor* colours = nullptr);
    const std::vector<plat::Shape*>& Shapes() const { return shapes_; }

private:
    std::vector<plat::Shape*> shapes_;
};

} // namespace devlib
