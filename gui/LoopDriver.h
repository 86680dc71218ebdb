#pragma once
// Drives the program's message loop (timers, posted events, pollers) from Qt's event loop
// on the real clock: one single-shot QTimer is armed for the next thing due.
#include "platform/forms/EventLoop.h"

#include <QTimer>

namespace gui {

class LoopDriver : public platform::EventLoop::Backend {
public:
    LoopDriver();
    ~LoopDriver() override;
    LoopDriver(const LoopDriver&) = delete;
    LoopDriver& operator=(const LoopDriver&) = delete;

    // DoEvents: lets Qt handle what is pending, then runs what is due.
    void ProcessEvents() override;
    void TimersChanged() override { Arm(); }
    void PostedEvent() override { Arm(); }

    // Re-arms the wake-up for the next tick, posted event or poll.
    void Arm();
    // Milliseconds until the wake-up, -1 when nothing waits (for tests).
    int ArmedMs() const { return timer_.isActive() ? timer_.interval() : -1; }

private:
    void Turn();
    QTimer timer_;
};

} // namespace gui
