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
    // Ticks only while its form is loaded.
    bool Live() const;
    void FireTick();
    Handler Tick;

private:
    int interval_;
    bool timerEnabled_;
};

} // namespace platform
