/*
 * Keeps timers as entries with a due time on one clock, real or virtual, together with posted
 * events, pollers and descriptor watches, and tells a front-end Backend when these sets change. A
 * turn through RunDue runs ready watches and pollers, then posted events, then each due timer
 * once. Advance instead fires ticks one at a time in due order up to its target, moving the
 * virtual clock to each tick's time. Timers enter and leave through TimerStateChanged and
 * TimerGone, and each next tick counts from when the last one fired.
 */
#include "platform/forms/EventLoop.h"

#include "platform/forms/Timer.h"

#include <algorithm>
#include <chrono>
#include <poll.h>

namespace platform {

EventLoop& EventLoop::Instance() {
    // Never destroyed: forms kept in static storage may still stop their timers while the
    // program exits, after the loop would otherwise be gone.
    static auto* loop = new EventLoop();
    return *loop;
}

std::int64_t EventLoop::NowMs() const {
    if (virtual_) {
        return virtualNow_;
    }
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Every running timer restarts one period after virtual zero: a 100 ms timer is first due at 100,
// a 5 ms one at 16 because of the floor.
void EventLoop::UseVirtualClock() {
    virtual_ = true;
    virtualNow_ = 0;
    for (auto& e : timers_) {
        e.due = TickPeriod(*e.timer);
    }
}

// Due times on the virtual clock mean nothing on the steady clock, so each timer restarts a full
// period from now; virtual_ is cleared first so NowMs reads the real clock.
void EventLoop::UseRealClock() {
    virtual_ = false;
    const auto now = NowMs();
    for (auto& e : timers_) {
        e.due = now + TickPeriod(*e.timer);
    }
}

std::int64_t EventLoop::TickPeriod(const Timer& timer) {
    return std::max<std::int64_t>(timer.Interval(), TimerFloorMs);
}

EventLoop::Entry* EventLoop::Find(Timer& t) {
    for (auto& e : timers_) {
        if (e.timer == &t) {
            return &e;
        }
    }
    return nullptr;
}

// A timer runs only while enabled, with a positive interval and live; any change to a running one
// restarts its period from now. A listed timer that stops goes through TimerGone, which notifies
// the backend itself, hence the early return.
void EventLoop::TimerStateChanged(Timer& timer) {
    const bool running = timer.Enabled() && timer.Interval() > 0 && timer.Live();
    Entry* e = Find(timer);
    if (running) {
        const std::int64_t due = NowMs() + TickPeriod(timer);
        if (e != nullptr) {
            e->due = due;
        } else {
            timers_.push_back({&timer, due});
        }
    } else if (e != nullptr) {
        TimerGone(timer);
        return;
    }
    if (backend_ != nullptr) {
        backend_->TimersChanged();
    }
}

void EventLoop::TimerGone(Timer& timer) {
    std::erase_if(timers_, [&](const Entry& e) { return e.timer == &timer; });
    if (backend_ != nullptr) {
        backend_->TimersChanged();
    }
}

// Takes the earliest entry due at or before upTo; of equal due times the first listed wins,
// because only a strictly earlier one replaces it.
bool EventLoop::FireOneDue(std::int64_t upTo) {
    Entry* next = nullptr;
    for (auto& e : timers_) {
        if (e.due <= upTo && (next == nullptr || e.due < next->due)) {
            next = &e;
        }
    }
    if (next == nullptr) {
        return false;
    }
    // The timer is kept apart from the entry, since the tick's handler may add or remove timers
    // and move the entries of timers_.
    Timer* timer = next->timer;
    // The virtual clock jumps to the tick's time before rescheduling, so a 100 ms timer due at 100
    // fires at 100 and is next due at 200.
    if (virtual_ && next->due > virtualNow_) {
        virtualNow_ = next->due;
    }
    // The next tick counts from this one; a handler that runs long does not pile up ticks.
    next->due = NowMs() + TickPeriod(*timer);
    timer->FireTick();
    return true;
}

// The target is fixed before any tick runs, and the clock ends exactly on it: Advance(250) from 0
// with a 100 ms timer fires at 100 and 200 and stops at 250.
void EventLoop::Advance(std::int64_t ms) {
    const std::int64_t target = virtualNow_ + ms;
    RunPollers();
    RunPosted();
    while (FireOneDue(target)) {
        RunPollers();
        RunPosted();
    }
    virtualNow_ = std::max(virtualNow_, target);
    RunPollers();
    RunPosted();
}

void EventLoop::Post(std::function<void()> event) {
    posted_.push_back(std::move(event));
    if (backend_ != nullptr) {
        backend_->PostedEvent();
    }
}

void EventLoop::RunPosted() {
    // Events posted while these run wait for the next turn.
    auto batch = std::move(posted_);
    // A moved-from deque is only valid, not promised empty, so it is cleared before new events
    // arrive.
    posted_.clear();
    for (auto& ev : batch) {
        ev();
    }
}

// The backend hears TimersChanged because a registered poller makes the front end turn the loop
// every PollIntervalMs.
int EventLoop::AddPoller(std::function<void()> poller) {
    const int id = nextPollerId_++;
    pollers_.emplace_back(id, std::move(poller));
    if (backend_ != nullptr) {
        backend_->TimersChanged();
    }
    return id;
}

void EventLoop::RemovePoller(int id) {
    std::erase_if(pollers_, [&](const auto& p) { return p.first == id; });
}

int EventLoop::AddWatch(int fd, std::function<void()> onReadable) {
    // Watches and pollers share one sequence of ids, so neither is mistaken for the other.
    const int id = nextPollerId_++;
    watches_.push_back({id, fd, std::move(onReadable)});
    if (backend_ != nullptr) {
        backend_->WatchesChanged();
    }
    return id;
}

void EventLoop::RemoveWatch(int id) {
    // The backend is told only when an entry was really removed; an unknown or repeated id does
    // nothing.
    const auto removed = std::erase_if(watches_, [&](const Watch& w) { return w.id == id; });
    if (removed > 0 && backend_ != nullptr) {
        backend_->WatchesChanged();
    }
}

bool EventLoop::HasWatch(int id) const {
    return std::any_of(watches_.begin(), watches_.end(),
                       [&](const Watch& w) { return w.id == id; });
}

std::vector<std::pair<int, int>> EventLoop::Watches() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& w : watches_) {
        out.emplace_back(w.id, w.fd);
    }
    return out;
}

// The watch is looked up by id at call time, so an id removed earlier in the same pass runs
// nothing.
void EventLoop::RunWatch(int id) {
    for (const auto& w : watches_) {
        if (w.id == id) {
            auto f = w.onReadable; // the handler may remove its own watch
            f();
            return;
        }
    }
}

void EventLoop::RunReadyWatches() {
    if (watches_.empty()) {
        return;
    }
    // Ids are copied beside the pollfd array because handlers may remove watches and shift
    // watches_; each ready one is then run through RunWatch by id.
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (const auto& w : watches_) {
        fds.push_back({w.fd, POLLIN, 0});
        ids.push_back(w.id);
    }
    // A zero timeout only looks without waiting; when nothing is ready or poll fails, no handler
    // runs.
    if (::poll(fds.data(), fds.size(), 0) <= 0) {
        return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
        // Hang-up and error count as ready too, so a handler also runs when its descriptor is
        // closed or failing.
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            RunWatch(ids[i]);
        }
    }
}

void EventLoop::RunPollers() {
    RunReadyWatches();
    // A poller may add or remove pollers while it runs.
    std::vector<int> ids;
    for (const auto& p : pollers_) {
        ids.push_back(p.first);
    }
    // Each id is looked up again before it runs, so a poller removed by an earlier one is skipped
    // and one added during the pass waits for the next turn; copying the function keeps it alive
    // if it removes itself.
    for (const int id : ids) {
        for (auto& p : pollers_) {
            if (p.first == id) {
                auto f = p.second;
                f();
                break;
            }
        }
    }
}

std::int64_t EventLoop::RunDue() {
    RunPollers();
    RunPosted();
    // Each timer fires at most once per turn, so a 1 ms timer cannot starve the loop.
    std::vector<Timer*> due;
    // The due list uses one reading of the clock, but each tick is checked again against the
    // current time before it fires.
    const auto now = NowMs();
    for (auto& e : timers_) {
        if (e.due <= now) {
            due.push_back(e.timer);
        }
    }
    for (Timer* t : due) {
        Entry* e = Find(*t);
        if (e == nullptr || e->due > NowMs()) {
            continue; // stopped or restarted by an earlier tick of this turn
        }
        e->due = NowMs() + TickPeriod(*t);
        t->FireTick();
    }
    return MsUntilNextTick();
}

// Returns -1 with no timer listed; an overdue timer gives 0, never a negative wait.
std::int64_t EventLoop::MsUntilNextTick() const {
    if (timers_.empty()) {
        return -1;
    }
    std::int64_t best = timers_.front().due;
    for (const auto& e : timers_) {
        best = std::min(best, e.due);
    }
    return std::max<std::int64_t>(0, best - NowMs());
}

// With a front end on the real clock, the window system's own processing runs in place of RunDue;
// on the virtual clock, or with no backend, the loop turns once itself.
void EventLoop::DoEvents() {
    if (backend_ != nullptr && !virtual_) {
        backend_->ProcessEvents();
        return;
    }
    RunDue();
}

// The clock mode stays, and ids keep counting from nextPollerId_, so no id handed out before a
// reset is given out again.
void EventLoop::Reset() {
    timers_.clear();
    pollers_.clear();
    watches_.clear();
    posted_.clear();
    virtualNow_ = 0;
    if (backend_ != nullptr) {
        backend_->WatchesChanged();
    }
}

} // namespace platform
