#pragma once
// The one-thread message loop: timers, posted events and DoEvents.
//
// Time comes from a clock: the real one (steady clock) or a virtual one for tests, where
// Advance(ms) moves time forward and fires every due tick in order. A front end (Qt) drives
// the same loop on the real clock by calling RunDue() when the next tick is due.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace platform {

class Timer;

class EventLoop {
public:
    // Front end hooks: how DoEvents lets the window system run, and how to learn that the
    // set of timers changed (so the front end can re-arm its wake-up).
    struct Backend {
        virtual ~Backend() = default;
        virtual void ProcessEvents() = 0;
        virtual void TimersChanged() {}
        virtual void PostedEvent() {}
        // A watch was added or removed: the front end waits for its descriptor to become
        // readable (and then calls RunWatch), so a watch costs no wake-up while it is quiet.
        virtual void WatchesChanged() {}
    };

    static EventLoop& Instance();

    std::int64_t NowMs() const;
    bool IsVirtual() const { return virtual_; }
    // Switch to a virtual clock that starts at 0 and moves only through Advance.
    void UseVirtualClock();
    void UseRealClock();
    // Moves the virtual clock by ms, firing due timer ticks in time order.
    void Advance(std::int64_t ms);

    // Runs posted events and due timer ticks once; with a front end, also its events.
    void DoEvents();
    // Runs what is due now (posted events, then timer ticks). Returns ms until the next tick
    // (-1 when no timer is running).
    std::int64_t RunDue();
    std::int64_t MsUntilNextTick() const;

    // Queue an event to run on the loop's next turn (never inside the caller).
    void Post(std::function<void()> event);
    bool HasPosted() const { return !posted_.empty(); }
    void RunPosted();

    void SetBackend(Backend* backend) { backend_ = backend; }
    Backend* GetBackend() const { return backend_; }

    // Pollers run on every turn of the loop before posted events (sockets of the link
    // channel, for instance). A front end turns the loop at least every PollIntervalMs while
    // any poller is registered.
    int AddPoller(std::function<void()> poller);
    void RemovePoller(int id);
    bool HasPollers() const { return !pollers_.empty(); }
    static constexpr int PollIntervalMs = 5;
    void RunPollers();

    // Watches run when their descriptor has something to read: a front end waits for it
    // (Backend::WatchesChanged), and every turn of the loop looks at it without waiting.
    // Unlike a poller, a quiet watch never wakes the loop.
    int AddWatch(int fd, std::function<void()> onReadable);
    void RemoveWatch(int id);
    bool HasWatch(int id) const;
    // The watches as (id, descriptor), for a front end.
    std::vector<std::pair<int, int>> Watches() const;
    // Runs one watch's handler (a front end saw its descriptor readable).
    void RunWatch(int id);
    // Runs the handlers of the watches whose descriptors are readable now.
    void RunReadyWatches();

    // The shortest time between two ticks of a timer: the timers of the platform the program
    // was made for fire at most every 15.6 ms, whatever their interval, so that a 1 ms timer
    // costs an idle program next to nothing. In whole milliseconds that is 16.
    static constexpr std::int64_t TimerFloorMs = 16;
    // The time between two ticks of a running timer: its interval, at least the floor.
    static std::int64_t TickPeriod(const Timer& timer);

    // Timer bookkeeping (called by Timer).
    void TimerStateChanged(Timer& timer);
    void TimerGone(Timer& timer);

    // Forget every timer and posted event (between tests).
    void Reset();

private:
    struct Entry {
        Timer* timer;
        std::int64_t due;
    };
    EventLoop() = default;
    Entry* Find(Timer& t);
    bool FireOneDue(std::int64_t upTo);

    bool virtual_ = false;
    std::int64_t virtualNow_ = 0;
    std::vector<Entry> timers_;
    std::deque<std::function<void()>> posted_;
    Backend* backend_ = nullptr;
    std::vector<std::pair<int, std::function<void()>>> pollers_;
    int nextPollerId_ = 1;
    struct Watch {
        int id;
        int fd;
        std::function<void()> onReadable;
    };
    std::vector<Watch> watches_;
};

inline EventLoop& Loop() {
    return EventLoop::Instance();
}
// Lets the message loop handle pending events once (the program's DoEvents).
inline void DoEvents() {
    Loop().DoEvents();
}

} // namespace platform
