/*
 * Runs the platform's event loop from Qt's. Arm works out the next wait and restarts one
 * single-shot precise timer, whose timeout runs Turn. Each watched descriptor gets a socket
 * notifier, and its activation runs that watch. After a turn, a watch or ProcessEvents, Arm is
 * called again so the timer matches what is still due.
 */
#include "gui/LoopDriver.h"

#include "gui/Guard.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace gui {
namespace {
// While a handler of this turn holds a nested loop (a modal box), the wake-up must come back
// soon even when nothing re-arms it, so that the timers keep ticking under the box.
constexpr int kProvisionalMs = 1;
} // namespace

LoopDriver::LoopDriver() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    // The timer is the context of the connection, so the connection goes away with the timer.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { Turn(); });
}

LoopDriver::~LoopDriver() = default;

void LoopDriver::WatchesChanged() {
    const auto watches = platform::Loop().Watches();
    // The watch list becomes a map keyed by id. A notifier whose id is gone, or whose descriptor
    // changed, is dropped here, and the loop below creates a fresh one for it.
    std::map<int, int> wanted(watches.begin(), watches.end());
    for (auto it = notifiers_.begin(); it != notifiers_.end();) {
        const auto w = wanted.find(it->first);
        if (w == wanted.end() || w->second != static_cast<int>(it->second->socket())) {
            it = notifiers_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& [id, fd] : wanted) {
        if (notifiers_.count(id) != 0) {
            continue;
        }
        auto deleteLater = [](QSocketNotifier* n) {
            n->setEnabled(false);
            n->deleteLater();
        };
        std::unique_ptr<QSocketNotifier, void (*)(QSocketNotifier*)> notifier(
            new QSocketNotifier(fd, QSocketNotifier::Read), deleteLater);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, notifier.get(),
                         [this, id = id] { WatchReady(id); });
        notifiers_.emplace(id, std::move(notifier));
    }
}

void LoopDriver::WatchReady(int id) {
    Guarded([id] { platform::Loop().RunWatch(id); });
    Arm();
}

void LoopDriver::Arm() {
    auto& loop = platform::Loop();
    // A posted event needs a turn at once. Pollers cap the wait at the poll interval: a tick 500
    // ms away with a 100 ms interval arms 100 ms. A result of -1 stops the timer. The clamp below
    // fits long waits into QTimer's int.
    std::int64_t ms = loop.HasPosted() ? 0 : loop.MsUntilNextTick();
    if (loop.HasPollers()) {
        ms = ms < 0 ? platform::EventLoop::PollIntervalMs
                    : std::min<std::int64_t>(ms, platform::EventLoop::PollIntervalMs);
    }
    if (ms < 0) {
        timer_.stop();
        return;
    }
    timer_.start(static_cast<int>(std::min<std::int64_t>(ms, std::numeric_limits<int>::max())));
}

void LoopDriver::Turn() {
    // The timer is armed provisionally before running, so a nested loop inside a handler is still
    // woken. Arm then replaces this interval.
    timer_.start(kProvisionalMs);
    Guarded([] { platform::Loop().RunDue(); });
    Arm();
}

void LoopDriver::ProcessEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    platform::Loop().RunDue();
    Arm();
}

} // namespace gui
