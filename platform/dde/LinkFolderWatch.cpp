#include "platform/dde/LinkFolderWatch.h"

#include "platform/dde/LinkLifetime.h"
#include "platform/forms/EventLoop.h"

#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <utility>
#include <vector>

namespace platform::dde {
namespace {

// In the link folder: a socket made (bound, or renamed into place) or its mode set; the
// folder itself gone, moved or changed (its mode fixed, for one).
constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF |
                                        IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
// Above it: the next folder down made, removed, moved or changed; this folder itself gone.
// Folders above the link folder may be links (/var/run to /run), so they are followed.
constexpr std::uint32_t kAboveEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM |
                                       IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

} // namespace

LinkFolderWatch::~LinkFolderWatch() {
    if (loopWatch_ != 0 && !lifetime::ProcessExiting()) {
        Loop().RemoveWatch(loopWatch_);
    }
}

bool LinkFolderWatch::Watching() const {
    return fd_.Valid() && (folderWd_ >= 0 || aboveWd_ >= 0) && Loop().HasWatch(loopWatch_);
}

bool LinkFolderWatch::Watch(const std::filesystem::path& folder) {
    if (!fd_) {
        fd_.Reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (!fd_) {
            return false;
        }
    }
    if (!Loop().HasWatch(loopWatch_)) {
        // A restarted loop forgot the watch, and the timers that waited on it.
        waiters_.clear();
        loopWatch_ = Loop().AddWatch(fd_.Get(), [this] { ReadEvents(); });
    }
    if (folder != folder_ || (folderWd_ < 0 && aboveWd_ < 0)) {
        folder_ = folder;
        Arm();
        Changed(); // what was seen of another folder says nothing about this one
    }
    return folderWd_ >= 0 || aboveWd_ >= 0;
}

void LinkFolderWatch::Disarm() {
    for (int* wd : {&folderWd_, &aboveWd_}) {
        if (*wd >= 0) {
            ::inotify_rm_watch(fd_.Get(), *wd);
            *wd = -1;
        }
    }
    aboveChild_.clear();
}

void LinkFolderWatch::Arm() {
    Disarm();
    if (folder_.empty()) {
        return;
    }
    folderWd_ = ::inotify_add_watch(fd_.Get(), folder_.c_str(), kFolderEvents);
    if (folderWd_ >= 0) {
        return;
    }
    // Missing, or not a folder that may be watched: watch the way to it from above.
    auto child = folder_;
    for (auto above = folder_.parent_path(); !above.empty(); above = above.parent_path()) {
        aboveWd_ = ::inotify_add_watch(fd_.Get(), above.c_str(), kAboveEvents);
        if (aboveWd_ >= 0) {
            aboveChild_ = child.filename().string();
            return;
        }
        if (above == above.parent_path()) {
            break;
        }
        child = above;
    }
}

void LinkFolderWatch::ReadEvents() {
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool changed = false;
    bool rearm = false;
    for (;;) {
        const auto n = ::read(fd_.Get(), buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(n);) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += sizeof(inotify_event) + e->len;
            if ((e->mask & IN_Q_OVERFLOW) != 0) {
                changed = rearm = true;
                continue;
            }
            const bool gone = (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
            if (e->wd == folderWd_ && folderWd_ >= 0) {
                changed = true;
                rearm = rearm || gone;
            } else if (e->wd == aboveWd_ && aboveWd_ >= 0) {
                if (gone || (e->len > 0 && aboveChild_ == e->name)) {
                    changed = rearm = true;
                }
            }
        }
    }
    if (rearm) {
        Arm();
    }
    if (changed) {
        Changed();
    }
}

void LinkFolderWatch::Changed() {
    ++changes_;
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto& [key, wake] : waiters) {
        wake();
    }
}

bool LinkFolderWatch::WakeOnChange(const void* key, std::uint64_t since,
                                   std::function<void()> wake) {
    waiters_.erase(key);
    if (changes_ != since || !Watching()) {
        return false;
    }
    waiters_[key] = std::move(wake);
    return true;
}

void LinkFolderWatch::Forget(const void* key) {
    waiters_.erase(key);
}

} // namespace platform::dde
