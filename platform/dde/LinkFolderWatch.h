#pragma once
// Tells when a source may have started in the link folder, without looking at the folder
// again and again: inotify watches the folder (or, while it is missing or unusable, the
// nearest folder above it that exists) and the event loop reads the watch only when
// something happened there. A change is anything that may let a link open that could not
// open before: an entry made, moved in or changed in the folder, or the folder itself made,
// replaced, moved or changed.
#include "platform/UniqueFd.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace platform::dde {

class LinkFolderWatch {
public:
    LinkFolderWatch() = default;
    ~LinkFolderWatch();
    LinkFolderWatch(const LinkFolderWatch&) = delete;
    LinkFolderWatch& operator=(const LinkFolderWatch&) = delete;

    // Watches folder from now on (again when it is another folder than before, or when the
    // event loop was restarted meanwhile). False when the system cannot watch it (no inotify
    // instance to be had, or no folder above it that can be watched).
    bool Watch(const std::filesystem::path& folder);
    bool Watching() const;

    // The number of changes seen so far.
    std::uint64_t Changes() const { return changes_; }

    // Calls wake once, from the loop, at the first change seen after `since`, and returns
    // true; returns false (and keeps nothing) when there has been one already. A later call
    // for the same key replaces the earlier one.
    bool WakeOnChange(const void* key, std::uint64_t since, std::function<void()> wake);
    void Forget(const void* key);
    std::size_t Waiting() const { return waiters_.size(); }

private:
    void Arm();
    void Disarm();
    void ReadEvents();
    void Changed();

    UniqueFd fd_;
    int loopWatch_ = 0;
    std::filesystem::path folder_;
    int folderWd_ = -1;      // the folder itself, while it can be watched
    int aboveWd_ = -1;       // else the nearest folder above it that can be watched
    std::string aboveChild_; // the name in that folder on the way down to the link folder
    std::uint64_t changes_ = 0;
    std::map<const void*, std::function<void()>> waiters_;
};

} // namespace platform::dde
