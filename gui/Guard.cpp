#include "gui/Guard.h"

#include "gui/QtFrontEnd.h"
#include "platform/forms/Dialogs.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

namespace gui {
namespace {
std::exception_ptr& Pending() {
    static std::exception_ptr pending;
    return pending;
}

int& Depth() {
    static int depth = 0;
    return depth;
}

std::vector<std::function<void()>>& Deferred() {
    static std::vector<std::function<void()>> deferred;
    return deferred;
}

void Keep(std::exception_ptr failure) {
    if (!Pending()) {
        Pending() = std::move(failure);
    }
    // Only Run's loop is told: an exit asked for while it is not running would end every
    // nested loop (every message box) that starts before the next Run.
    if (QtFrontEnd* frontEnd = QtFrontEnd::Current(); frontEnd != nullptr && frontEnd->Running()) {
        QCoreApplication::exit(1);
    }
}

void Report(const std::exception& failure) {
    // A failure that repeats while its message is open (a timer's, say) gives no second
    // message on top of the first.
    static bool reporting = false;
    if (reporting) {
        return;
    }
    reporting = true;
    try {
        platform::MsgBox(failure.what(), platform::MsgButtons::OK, platform::MsgIcon::Critical);
    } catch (...) {
        Keep(std::current_exception());
    }
    reporting = false;
}

void RunDeferred() {
    while (Depth() == 0 && !Deferred().empty()) {
        auto batch = std::exchange(Deferred(), {});
        for (auto& action : batch) {
            action();
        }
    }
}
} // namespace

void Guarded(const std::function<void()>& action) {
    ++Depth();
    try {
        action();
    } catch (const std::exception& e) {
        Report(e);
    } catch (...) {
        Keep(std::current_exception());
    }
    --Depth();
    RunDeferred();
}

void RethrowPending() {
    if (auto pending = std::exchange(Pending(), nullptr)) {
        std::rethrow_exception(pending);
    }
}

void WhenNoHandlerRuns(std::function<void()> action) {
    if (Depth() == 0) {
        action();
    } else {
        Deferred().push_back(std::move(action));
    }
}

} // namespace gui
