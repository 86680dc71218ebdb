#pragma once
// The iPod drive chosen in the settings window, and paths on the iPod built from it: the drive
// text followed by the path below it, with no separator added.
#include <string>

namespace settings {

// The iPod drive text as the settings window's drive list gives it ("e:"), read at each use.
std::string CurrentIPodDrive();

// The iPod drive as the settings window's drive list gives it now ("e:"); empty when the list
// holds no drive.
std::string IPodDrive();
// The iPod drive followed by pathBelowDrive, with no separator added. Throws
// platform::Failure (device unavailable) when there is no drive, so that an iPod path never
// turns into a path of this computer's own root.
std::string IPodPath(const std::string& pathBelowDrive);
// File and folder tests below the iPod drive; false when there is no drive. A link on the way
// or at the end throws platform::Failure ("a link on the iPod: ..."): it is never followed. A
// FIFO, socket or device where the file should be throws too ("not a regular file: ...").
bool IPodFileExists(const std::string& pathBelowDrive);
bool IPodFolderExists(const std::string& pathBelowDrive);

} // namespace settings
