#include "mainwindow/FolderInTheWay.h"

#include "platform/Failure.h"
#include "platform/fs/DriveWalk.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace mainwindow {

void RefuseNonFolderAt(const std::string& folder) {
    platform::fs::PathPlace place;
    try {
        place = platform::fs::OpenPlace(folder);
    } catch (const platform::Failure& f) {
        if (platform::fs::IsLinkFailure(f)) {
            throw;
        }
        return;
    }
    // The entry's own kind, not what a link there points to; nothing is opened.
    struct stat entry {};
    if (::fstatat(place.folder.Get(), place.name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(entry.st_mode)) {
        return;
    }
    platform::fs::RefuseLinkAt(place);
    const char* what = S_ISREG(entry.st_mode) ? "a file" : "something that is not a folder";
    throw platform::Failure::Described(platform::FailureKind::PathFileAccess,
                                       std::string(what) +
                                           " is in the way of the lyrics folder: " + place.below);
}

} // namespace mainwindow
