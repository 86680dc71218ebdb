#include "mainwindow/FolderInTheWay.h"

#include "platform/Failure.h"
#include "platform/fs/DriveWalk.h"
#include "platform/fs/FileSystem.h"

namespace mainwindow {

void RefuseNonFolderAt(const std::string& folder) {
    platform::fs::Entry entry;
    try {
        entry = platform::fs::EntryOf(folder);
    } catch (const platform::Failure& f) {
        if (platform::fs::IsLinkFailure(f)) {
            throw;
        }
        return;
    }
    using platform::fs::EntryKind;
    if (entry.kind == EntryKind::Missing || entry.kind == EntryKind::Folder) {
        return;
    }
    if (entry.kind == EntryKind::Link) {
        throw platform::fs::LinkFailure(entry.below);
    }
    const char* what =
        entry.kind == EntryKind::RegularFile ? "a file" : "something that is not a folder";
    throw platform::Failure::Described(platform::FailureKind::PathFileAccess,
                                       std::string(what) +
                                           " is in the way of the lyrics folder: " + entry.below);
}

} // namespace mainwindow
