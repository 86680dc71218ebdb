/*
 * Keeps a timer's interval, enabled flag and resting state, and tells the event loop after every
 * change so it can reschedule; the destructor tells the loop the timer is gone.
 */
#include "platform/forms/Timer.h"

#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/PropertyFailures.h"

#include <utility>

namespace platform {

Timer::Timer(Form& owner, std::string name, int intervalMs, bool enabled)
    : Control(owner, ControlKind::Timer, std::move(name)), interval_(intervalMs),
      timerEnabled_(enabled) {}

Timer::~Timer() {
    Loop().TimerGone(*this);
}

bool Timer::Live() const {
    return Owner().Loaded() && !resting_;
}

void Timer::Rest() {
    if (!resting_) {
        resting_ = true;
        Loop().TimerStateChanged(*this);
    }
}

void Timer::Wake() {
    if (resting_) {
        resting_ = false;
        Loop().TimerStateChanged(*this);
    }
}

void Timer::SetInterval(int ms) {
    if (ms < 0) {
        InvalidValue();
    }
    interval_ = ms;
    // A new interval or enabled state clears resting, so the loop schedules the timer again even
    // if its handler had rested it.
    resting_ = false;
    Loop().TimerStateChanged(*this);
}

void Timer::SetEnabled(bool enabled) {
    timerEnabled_ = enabled;
    resting_ = false;
    Loop().TimerStateChanged(*this);
}

void Timer::FireTick() {
    Fire(Tick);
}

} // namespace platform
