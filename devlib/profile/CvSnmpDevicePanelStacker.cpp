/*
 * Stacks device panels in a container and drives their LED controls from two shared timers.
 * AddPanel keeps the entries sorted and lays the whole column out again. StartPolling reads the
 * controls at once; after that each poll tick reads them and restarts the blink timer, which runs
 * until every control has finished its steps. StopPolling ends both timers and waits for
 * outstanding reads, so Clear can then free the forms.
 */
#include "CvSnmpDevicePanelStacker.h"

#include <plat/Form.h>

#include <QWidget>

namespace devlib {

namespace {
constexpr int kGap = 2;
const PanelEntry kNoEntry;
} // namespace

CvSnmpDevicePanelStacker::CvSnmpDevicePanelStacker(QObject* owner, QWidget* container, plat::Form* mainForm)
    : QObject(owner), container_(container)
{
    if (mainForm) {
        // The weak pointer turns the hook into a no-op once the stacker is gone.
        QPointer<CvSnmpDevicePanelStacker> self(this);
        mainForm->hookClose(this, [self](QObject*, plat::CloseAction& action) {
            if (self && action != plat::caNone)
                self->StopPolling();
        });
    }
}

CvSnmpDevicePanelStacker::~CvSnmpDevicePanelStacker()
{
    if (poll_)
        poll_->stop();
    if (blink_)
        blink_->stop();
}

int CvSnmpDevicePanelStacker::AddPanel(uint32_t key, plat::Form* form, CvSnmpSVIOIDsLedsControl* leds,
                                       const std::string& instance)
{
    if (!form)
        return 0;
    form->setBorderStyle(plat::bsNone);
    form->setParent(container_, Qt::Widget);
    if (leds && !instance.empty())
        leds->SetIndex(instance);
    auto at = entries_.begin();
    // With keys 1, 2, 2 present, a new 2 goes in fourth place.
    while (at != entries_.end() && at->key <= key)
        ++at;
    entries_.insert(at, PanelEntry{key, form, leds});

    // Positions are computed from zero on each call: heights 100 and 50 give tops 0 and 102 and a
    // result of 152.
    int top = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        plat::Form* f = entries_[i].form;
        if (!f)
            continue;
        if (i > 0)
            top += kGap;
        f->move(0, top);
        f->show();
        top += f->height();
    }
    return top;
}

const PanelEntry& CvSnmpDevicePanelStacker::GetPanel(int index) const
{
    return index >= 0 && index < GetCount() ? entries_[size_t(index)] : kNoEntry;
}

void CvSnmpDevicePanelStacker::StartPolling(uint32_t pollMs, uint32_t blinkMs, uint32_t blinkCount)
{
    if (!poll_)
        poll_ = std::make_unique<CvTimer>([this] { onPollTimer(); });
    if (!blink_)
        blink_ = std::make_unique<CvTimer>([this] { onBlinkTimer(); });
    poll_->setInterval(pollMs);
    // Must run before ReadLedControls below, which does nothing unless Polling() is true.
    poll_->start();
    blink_->setInterval(blinkMs);
    blink_->stop();
    blinkCount_ = blinkCount;
    ReadLedControls();
    blink_->start();
}

void CvSnmpDevicePanelStacker::ReadLedControls()
{
    if (!Polling())
        return;
    // A read's answer can arrive inside Refresh (a request that could not be sent ends at once),
    // so the list is walked by index.
    for (size_t i = 0; i < entries_.size(); ++i) {
        CvSnmpSVIOIDsLedsControl* leds = entries_[i].leds;
        if (!leds)
            continue;
        if (leds->Wait(0, 0) == CV_STATE_BUSY)
            return; // this panel and the later ones wait for the next tick
        leds->Refresh(1);
    }
}

bool CvSnmpDevicePanelStacker::BlinkLedControls()
{
    // No early exit: a control that has not finished must not keep the later ones from their step.
    bool done = true;
    for (const PanelEntry& e : entries_)
        if (e.leds && !e.leds->BlinkStep(blinkCount_))
            done = false;
    return done;
}

void CvSnmpDevicePanelStacker::onPollTimer()
{
    if (!poll_)
        return;
    ReadLedControls();
    if (blink_)
        blink_->start();
}

void CvSnmpDevicePanelStacker::onBlinkTimer()
{
    if (blink_ && BlinkLedControls())
        blink_->stop();
}

void CvSnmpDevicePanelStacker::StopPolling()
{
    if (poll_)
        poll_->stop();
    if (blink_)
        blink_->stop();
    // Without a poll timer polling was never started, so no read of this stacker is outstanding.
    if (!poll_)
        return;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (CvSnmpSVIOIDsLedsControl* leds = entries_[i].leds)
            leds->Wait(1, 0);
}

void CvSnmpDevicePanelStacker::Clear()
{
    StopPolling();
    while (!entries_.empty()) {
        // The entry leaves the list before its form is deleted; a form already destroyed elsewhere
        // reads as null, and deleting null does nothing.
        QPointer<plat::Form> form = entries_.front().form;
        entries_.erase(entries_.begin());
        delete form.data();
    }
}

} // namespace devlib
