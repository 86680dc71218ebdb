#pragma once
// Drives the program's message loop (timers, posted events, pollers, watches) from Qt's event
// loop on the real clock: one single-shot QTimer is armed for the next thing due, and a socket
// notifier waits for each watched descriptor. Nothing wakes the program while nothing is due.
#include "platform/forms/EventLoop.h"

#include <QSocketNotifier>
#include <QTimer>

#include <map>
#include <memory>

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
    void WatchesChanged() override;

    // Re-arms the wake-up for the next tick, posted event or poll.
    void Arm();
    // Milliseconds until the wake-up, -1 when nothing waits (for tests).
    int ArmedMs() const { return timer_.isActive() ? timer_.interval() : -1; }
    // The descriptors waited for (for tests).
    std::size_t WatchedDescriptors() const { return notifiers_.size(); }

private:
    void Turn();
    void WatchReady(int id);
    QTimer timer_;
    // One notifier per watch id; a notifier of a removed watch is disabled and deleted later
    // (it may be the one whose signal is being handled).
    std::map<int, std::unique_ptr<QSocketNotifier, void (*)(QSocketNotifier*)>> notifiers_;
};

} // namespace gui
