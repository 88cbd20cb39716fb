#pragma once
// The chassis view's column of panel forms: the stacker keeps the panels sorted by key (the slot),
// places them one below the other with 2-pixel gaps in a container, and reads and blinks all their
// LED controls from one poll timer and one blink timer (the older LED controls have none).
#include <devlib/controls/CvSnmpOIDsLedsControl.h>
#include <devlib/controls/CvTimer.h>

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace plat {
class Form;
}

namespace devlib {

struct PanelEntry {
    uint32_t key = 0;
    QPointer<plat::Form> form;               // freed by Clear
    QPointer<CvSnmpSVIOIDsLedsControl> leds; // the form's; may be absent
};

class CvSnmpDevicePanelStacker : public QObject {
public:
    // `container` becomes every panel's parent; `mainForm`'s close stops the polling.
    CvSnmpDevicePanelStacker(QObject* owner, QWidget* container, plat::Form* mainForm);
    ~CvSnmpDevicePanelStacker() override;

    // Adds the panel (an entry with an equal key goes after the others) and stacks the column
    // again; returns its height. A non-empty instance text becomes the LED control's instance.
    int AddPanel(uint32_t key, plat::Form* form, CvSnmpSVIOIDsLedsControl* leds, const std::string& instance);
    // Reads every LED control at once and then every `pollMs`; after each pass the blink timer
    // runs every `blinkMs` until every control has done `blinkCount` steps.
    void StartPolling(uint32_t pollMs, uint32_t blinkMs, uint32_t blinkCount);
    // Stops both timers and waits until no LED read is outstanding (every read ends by its
    // answer or its time-out).
    void StopPolling();
    // StopPolling, then frees every panel form.
    void Clear();
    int GetCount() const { return int(entries_.size()); }
    // The entry at `index`; an index out of range gives an empty entry.
    const PanelEntry& GetPanel(int index) const;
    bool Polling() const { return poll_ && poll_->isActive(); }

    // One poll pass: reads the LED controls in key order and ends at the first one still busy.
    void ReadLedControls();
    // One blink step of every LED control; true when all have finished their sequence.
    bool BlinkLedControls();

private:
    void onPollTimer();
    void onBlinkTimer();

    QPointer<QWidget> container_;
    std::vector<PanelEntry> entries_;
    std::unique_ptr<CvTimer> poll_;
    std::unique_ptr<CvTimer> blink_;
    uint32_t blinkCount_ = 6;
};

} // namespace devlib
