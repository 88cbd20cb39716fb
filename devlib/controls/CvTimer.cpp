/*
 * Turns the timer messages of a private message window into calls of one callback, repeating until
 * stopped.
 */
#include "CvTimer.h"

namespace devlib {

namespace {
constexpr std::uintptr_t kTimerId = 1;
}

CvTimer::CvTimer(std::function<void()> onTick) : onTick_(std::move(onTick))
{
    window_.setHandler([this](std::uint32_t msg, plat::WParam wParam, plat::LParam) -> plat::LResult {
        if (msg == plat::WM_TIMER && wParam == kTimerId && onTick_)
            onTick_();
        return 0;
    });
}

void CvTimer::start()
{
    // A new interval takes effect only here; setting it leaves a running timer as it is.
    window_.setTimer(kTimerId, interval_);
}

void CvTimer::stop()
{
    window_.killTimer(kTimerId);
}

bool CvTimer::isActive() const
{
    return window_.timerActive(kTimerId);
}

} // namespace devlib
