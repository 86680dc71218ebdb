/*
 * Looks at the entry lying where a lyrics folder is to be made and throws a described path/file
 * access failure when that entry is neither missing nor a folder.
 */
#include "mainwindow/FolderInTheWay.h"

#include "platform/Failure.h"
#include "platform/fs/FileSystem.h"

namespace mainwindow {

void RefuseNonFolderAt(const std::string& folder) {
    using platform::fs::EntryKind;
    const auto entry = platform::fs::EntryOf(folder);
    if (entry.kind == EntryKind::Missing || entry.kind == EntryKind::Folder) {
        return;
    }
    const char* what =
        entry.kind == EntryKind::RegularFile ? "a file" : "something that is not a folder";
    // entry.below is the entry's path below the drive, and the message gives it as found.
    throw platform::Failure::Described(platform::FailureKind::PathFileAccess,
                                       std::string(what) +
                                           " is in the way of the lyrics folder: " + entry.below);
}

} // namespace mainwindow
