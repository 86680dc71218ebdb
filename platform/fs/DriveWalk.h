#pragma once
// How a program path reaches its file without following a link below its drive.
//
// A path "x:\a\b\name" starts at the folder of drive x: (that folder may itself be a link: a
// mount point or the user's Drives setting). Every name below it is matched ignoring letter
// case, by reading the folder it lies in through that folder's open descriptor, and each folder
// on the way is opened from the one before it without following a link. A link met on the way,
// or as the last name where a file or folder is wanted, fails with FailureKind::LinkOnIPod and
// the path below the drive up to the link ("a link on the iPod: \notes\Lyrics"). A "." name is
// passed over; a ".." name is refused (Path/File access error), and so is a name holding a NUL
// byte (Bad file name or number), before any system call: no path leaves the drive's folder,
// and "." or ".." is never opened.
//
// The folders on the way are opened in one step with openat2 (RESOLVE_BENEATH and
// RESOLVE_NO_SYMLINKS) when their names are spelled as on the disk. When that step meets a
// link or would leave the folder (ELOOP, EXDEV) the path is refused. When a name is spelled
// otherwise or a folder is missing or unreadable, and where the kernel does not offer openat2
// (before Linux 5.6, or under a seccomp filter), the folders are opened one by one with openat
// (O_NOFOLLOW | O_DIRECTORY).
//
// A path without a drive is a native path of this computer: its folder is opened as the system
// finds it, links included.
#include "platform/Failure.h"
#include "platform/UniqueFd.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::fs {

// Where a path leads: the open folder that holds its last name, and that name.
struct PathPlace {
    UniqueFd folder;              // the folder that holds the entry (O_PATH where it is unreadable)
    std::string name;             // the entry's name in folder: as on the disk when it exists
    std::filesystem::path native; // the folder's native path followed by name (for messages)
    std::string below;            // below a drive: "\a\b\name" as on the disk; empty otherwise
    bool belowDrive = false;      // a drive path: a link at name is refused too
};

// A second place of the same entry, holding its own descriptor of the same open folder (for a
// second user of one walk). Throws Failure when the descriptor cannot be duplicated.
PathPlace DuplicatePlace(const PathPlace& place);

// True for a name that stays inside its folder and means to the system what it says: neither
// "." nor "..", and without a NUL byte (every system call would stop there and see another
// name). Every name below a drive is held to this before any system call.
bool IsNameBelowDrive(std::string_view name);

// True when path begins with a drive letter and a colon.
bool IsDrivePath(std::string_view path);

// Opens the folder that holds path's last name (the drive's folder itself, as ".", for a path
// that names no name below the drive). Throws Failure: a drive that is not mapped (68), a link
// or a ".." on the way, a folder on the way that is missing or cannot be opened.
PathPlace OpenPlace(std::string_view path);

// Opens the folder that holds the native path's last name, as the system finds it (links
// included). Throws Failure when the folder cannot be opened.
PathPlace OpenNativePlace(const std::filesystem::path& path);

// The native path of a program path, its names matched as OpenPlace matches them; names below
// a missing folder are appended as given. Throws as OpenPlace does for a link or a ".." on the
// way (not for a link as the last name, nor for a missing folder).
std::filesystem::path ResolvePlace(std::string_view path);

// Throws the LinkOnIPod failure when the entry at place is a link below a drive.
void RefuseLinkAt(const PathPlace& place);

// The LinkOnIPod failure of the link at below ("\notes\Lyrics").
Failure LinkFailure(const std::string& below);
// True for a failure that LinkFailure made.
bool IsLinkFailure(const Failure& failure);

// The LinkOnIPod failure when walking to path meets a link (a folder on the way or the last
// name); nothing when it meets none, and for any other failure.
std::optional<Failure> LinkOnTheWay(std::string_view path);

// Tests only (set through tests/support/ComponentWalk.h): while refused, every walk goes name by
// name as on a kernel without openat2. The counts tell how many walks each way took.
void SetOpenat2Refused(bool refused);
struct WalkCounts {
    std::uint64_t openat2 = 0;    // folders reached in one openat2 step
    std::uint64_t nameByName = 0; // folders reached name by name
};
WalkCounts CountWalks();

} // namespace platform::fs
