#pragma once
// A timer: ticks at its interval while the message loop runs and its form is loaded.
#include "platform/forms/Control.h"

#include <string>

namespace platform {

class Timer : public Control {
public:
    Timer(Form& owner, std::string name, int intervalMs = 0, bool enabled = true);
    ~Timer() override;
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return timerEnabled_; }
    void SetEnabled(bool enabled);
    // Ticks only while its form is loaded and it does not rest.
    bool Live() const;
    // A timer whose handler has nothing to do until something changes rests: it stays
    // enabled, but the loop does not wake for it until Wake, after which it ticks one
    // interval later and on as before. Enabling it or setting its interval wakes it too.
    void Rest();
    void Wake();
    bool Resting() const { return resting_; }
    void FireTick();
    Handler Tick;

private:
    int interval_;
    bool timerEnabled_;
    bool resting_ = false;
};

} // namespace platform
