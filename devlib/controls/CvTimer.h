#pragma once
// A repeating timer of the controls (SetTimer on a message window), so that the platform's
// manual clock drives LED polls, chart samples and wait-box ticks in tests as it drives every
// other timer of the programs.
#include <plat/MessageWindow.h>

#include <cstdint>
#include <functional>

namespace devlib {

class CvTimer {
public:
    explicit CvTimer(std::function<void()> onTick);
    CvTimer(const CvTimer&) = delete;
    CvTimer& operator=(const CvTimer&) = delete;

    void setInterval(uint32_t ms) { interval_ = ms; }
    uint32_t interval() const { return interval_; }
    // Starts, or restarts, the timer with the interval set.
    void start();
    void stop();
    bool isActive() const;

private:
    plat::MessageWindow window_;
    std::function<void()> onTick_;
    uint32_t interval_ = 0;
};

} // namespace devlib
