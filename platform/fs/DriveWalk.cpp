#include "platform/fs/DriveWalk.h"

#include "platform/fs/Drives.h"
#include "platform/text/Strings.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

#if __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#define ORVANE_HAS_OPENAT2 1
#endif

namespace platform::fs {
namespace {

// Set when the kernel refused openat2 once: it is not tried again.
std::atomic<bool> g_openat2Unavailable{false};
// Set by the tests that walk name by name.
std::atomic<bool> g_openat2Refused{false};
std::atomic<std::uint64_t> g_openat2Walks{0};
std::atomic<std::uint64_t> g_nameWalks{0};

// The path below the drive for a message: "\a\b", a byte no name can hold shown as "?".
std::string BelowOf(const std::vector<std::string>& names) {
    std::string below;
    for (const auto& n : names) {
        below += "\\" + n;
    }
    for (char& c : below) {
        if (c == '\0') {
            c = '?';
        }
    }
    return below.empty() ? "\\" : below;
}

// The names below the drive, separated by backslashes or slashes; empty names and "." go. A
// name that the system would read otherwise than it is written (one holding a NUL byte, where
// every system call stops) fails as a bad file name; a ".." fails as a path access error. So
// every name that reaches a system call is a name inside its folder.
std::vector<std::string> SplitNames(std::string_view rest) {
    std::vector<std::string> names;
    std::string current;
    const auto flush = [&] {
        if (!current.empty() && current != ".") {
            names.push_back(current);
        }
        current.clear();
    };
    for (const char c : rest) {
        if (c == '\\' || c == '/') {
            flush();
        } else {
            current += c;
        }
    }
    flush();
    for (const auto& n : names) {
        if (!IsNameBelowDrive(n)) {
            Fail(n == ".." ? FailureKind::PathFileAccess : FailureKind::BadFileNameOrNumber,
                 BelowOf(names));
        }
    }
    return names;
}

bool IsLinkEntry(int folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// Opens the drive's folder, following a link there (the user chose that folder).
UniqueFd OpenDriveFolder(const std::filesystem::path& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd && errno == EACCES) {
        fd.Reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (!fd) {
        throw FailureFromErrno(errno, folder.string());
    }
    return fd;
}

// The name of folder's entry that equals name ignoring letter case: name itself when it
// exists, else the first such entry of the folder's list; nothing when none does.
std::optional<std::string> MatchName(int folder, const std::string& name) {
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return name;
    }
    UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) {
        return std::nullopt;
    }
    DIR* dir = ::fdopendir(listing.Get());
    if (dir == nullptr) {
        return std::nullopt;
    }
    listing.Release(); // closedir closes it
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName(entry->d_name);
        if (entryName != "." && entryName != ".." && text::EqualsNoCase(entryName, name)) {
            found = std::string(entryName);
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// Opens the folder name inside folder without following a link; never "." or "..".
UniqueFd OpenFolderBelow(int folder, const std::string& name, const std::string& below,
                         const std::filesystem::path& native) {
    if (!IsNameBelowDrive(name)) {
        Fail(FailureKind::PathFileAccess, native.string());
    }
    UniqueFd fd(
        ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!fd && errno == EACCES) {
        fd.Reset(::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!fd) {
        const int err = errno;
        if (IsLinkEntry(folder, name)) {
            throw LinkFailure(below);
        }
        throw FailureFromErrno(err, native.string());
    }
    return fd;
}

// How an openat2 step ended.
enum class Beneath {
    Opened,  // the folder is open
    Refused, // the path meets a link or leaves the folder: refused, whatever the other route says
    NameByName, // walk it name by name: a name spelled otherwise, a folder missing or unreadable
};

// Tries on EAGAIN (the kernel saw the folders change during the lookup) before walking name by
// name.
constexpr int kOpenat2Tries = 3;

// Opens the folder at the relative path inside folder in one step that neither follows a link
// nor leaves folder.
Beneath OpenBeneath(int folder, const std::string& relative, UniqueFd& out) {
#ifdef ORVANE_HAS_OPENAT2
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    for (int attempt = 0; attempt < kOpenat2Tries; ++attempt) {
        const long fd = ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
        if (fd >= 0) {
            out.Reset(static_cast<int>(fd));
            return Beneath::Opened;
        }
        switch (errno) {
        case EAGAIN:
        case EINTR:
            continue;
        case ELOOP:
        case EXDEV:
            return Beneath::Refused;
        case ENOSYS:
        case EPERM:
        case E2BIG:
        case EINVAL:
            // No openat2 here (an old kernel, a seccomp filter, flags it does not know).
            g_openat2Unavailable = true;
            return Beneath::NameByName;
        default:
            return Beneath::NameByName;
        }
    }
#else
    (void)folder;
    (void)relative;
    (void)out;
    g_openat2Unavailable = true;
#endif
    return Beneath::NameByName;
}

bool Openat2Usable() {
    return !g_openat2Refused && !g_openat2Unavailable;
}

// Walks a drive path to the folder of its last name. A lenient walk stops at a folder that is
// missing or cannot be opened and appends the remaining names as given (no folder then).
PathPlace WalkDrivePath(std::string_view path, bool lenient) {
    const auto driveFolder = DriveFolder(std::string(path.substr(0, 2)));
    if (driveFolder.empty()) {
        Fail(FailureKind::DeviceUnavailable);
    }
    const auto names = SplitNames(path.substr(2));
    PathPlace place;
    place.belowDrive = true;
    UniqueFd folder = OpenDriveFolder(driveFolder);
    if (names.empty()) {
        place.folder = std::move(folder);
        place.name = ".";
        place.native = driveFolder;
        place.below = "\\";
        return place;
    }

    std::filesystem::path native = driveFolder;
    std::string below;
    const std::size_t folders = names.size() - 1;
    bool reached = folders == 0;
    bool refused = false;
    if (!reached && Openat2Usable()) {
        std::string relative;
        for (std::size_t i = 0; i < folders; ++i) {
            relative += (i == 0 ? "" : "/") + names[i];
        }
        UniqueFd fd;
        const auto step = OpenBeneath(folder.Get(), relative, fd);
        refused = step == Beneath::Refused;
        if (step == Beneath::Opened) {
            folder = std::move(fd);
            for (std::size_t i = 0; i < folders; ++i) {
                native /= names[i];
                below += "\\" + names[i];
            }
            reached = true;
            ++g_openat2Walks;
        }
    }
    if (!reached) {
        ++g_nameWalks;
        for (std::size_t i = 0; i < folders; ++i) {
            const std::string name = MatchName(folder.Get(), names[i]).value_or(names[i]);
            below += "\\" + name;
            native /= name;
            try {
                folder = OpenFolderBelow(folder.Get(), name, below, native);
            } catch (const Failure& f) {
                if (!lenient || IsLinkFailure(f)) {
                    throw;
                }
                for (std::size_t rest = i + 1; rest < names.size(); ++rest) {
                    native /= names[rest];
                    below += "\\" + names[rest];
                }
                place.name = names.back();
                place.native = native;
                place.below = below;
                return place;
            }
        }
        if (refused) {
            // The link the one-step walk met is gone by now, or lies where the names are spelled
            // otherwise: the path stays refused all the same.
            throw LinkFailure(below);
        }
    }
    place.name = MatchName(folder.Get(), names.back()).value_or(names.back());
    place.native = native / place.name;
    place.below = below + "\\" + place.name;
    place.folder = std::move(folder);
    return place;
}

} // namespace

PathPlace OpenNativePlace(const std::filesystem::path& path) {
    PathPlace place;
    place.native = path;
    place.name = place.native.filename().string();
    const auto parent = place.native.parent_path();
    place.folder.Reset(
        ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!place.folder) {
        throw FailureFromErrno(errno, place.native.string());
    }
    return place;
}

bool IsNameBelowDrive(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('\0') == std::string_view::npos;
}

PathPlace DuplicatePlace(const PathPlace& place) {
    PathPlace copy;
    if (place.folder) {
        copy.folder.Reset(::fcntl(place.folder.Get(), F_DUPFD_CLOEXEC, 0));
        if (!copy.folder) {
            throw FailureFromErrno(errno, place.native.string());
        }
    }
    copy.name = place.name;
    copy.native = place.native;
    copy.below = place.below;
    copy.belowDrive = place.belowDrive;
    return copy;
}

bool IsDrivePath(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

PathPlace OpenPlace(std::string_view path) {
    return IsDrivePath(path) ? WalkDrivePath(path, false)
                             : OpenNativePlace(std::filesystem::path(std::string(path)));
}

std::filesystem::path ResolvePlace(std::string_view path) {
    if (!IsDrivePath(path)) {
        return std::filesystem::path(std::string(path));
    }
    return WalkDrivePath(path, true).native;
}

void RefuseLinkAt(const PathPlace& place) {
    if (place.belowDrive && place.folder && IsLinkEntry(place.folder.Get(), place.name)) {
        throw LinkFailure(place.below);
    }
}

Failure LinkFailure(const std::string& below) {
    return Failure(FailureKind::LinkOnIPod, below);
}

bool IsLinkFailure(const Failure& failure) {
    const std::string_view description = failure.Description();
    const std::string_view prefix = FailureDescription(FailureKind::LinkOnIPod);
    return failure.Number() == FailureNumber(FailureKind::LinkOnIPod) &&
           description.substr(0, prefix.size()) == prefix;
}

std::optional<Failure> LinkOnTheWay(std::string_view path) {
    if (!IsDrivePath(path)) {
        return std::nullopt;
    }
    try {
        RefuseLinkAt(WalkDrivePath(path, true));
    } catch (const Failure& f) {
        if (IsLinkFailure(f)) {
            return f;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void SetOpenat2Refused(bool refused) {
    g_openat2Refused = refused;
}

WalkCounts CountWalks() {
    return {g_openat2Walks.load(), g_nameWalks.load()};
}

} // namespace platform::fs
