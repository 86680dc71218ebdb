#pragma once
// What may lie where a lyrics folder is to be made: a file, or something else that is not a
// folder, which no folder can be made over.
#include <string>

namespace mainwindow {

// Throws platform::Failure with the number of a Path/File access error when an entry that is
// not a folder lies at folder's place below the iPod drive ("e:\notes\Lyrics\"). The
// description names it and the path below the drive as the iPod spells it: "a file is in the
// way of the lyrics folder: \Notes\Lyrics" for a regular file, "something that is not a folder
// is in the way of the lyrics folder: \Notes\Lyrics" for a FIFO, a socket or a device. The
// entry is looked at, never opened; a link there throws the "a link on the iPod" failure.
// Nothing happens when the place is free or holds a folder, or when the folder above it cannot
// be reached (making the folder then fails with a description of its own).
void RefuseNonFolderAt(const std::string& folder);

} // namespace mainwindow
