#include "platform/fs/FileSystem.h"

#include "platform/Failure.h"
#include "platform/fs/DriveWalk.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform::fs {
namespace {

[[noreturn]] void ThrowErrno(const std::filesystem::path& p) {
    throw FailureFromErrno(errno, p.string());
}

// The entry at place, never through a link: nothing when it is missing; throws the link
// failure for a link below a drive.
std::optional<struct stat> EntryAt(const PathPlace& place) {
    struct stat st {};
    if (::fstatat(place.folder.Get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    RefuseLinkAt(place);
    return st;
}

// The failure for an entry below a drive that is neither a regular file nor a folder.
[[noreturn]] void RefuseNotRegular(const PathPlace& place) {
    Fail(FailureKind::NotRegularFile, place.belowDrive ? place.below : place.native.string());
}

// An open that would wait for another program's lease on the file is tried again this often, a
// pause apart, before it fails: about a quarter of a second in all.
constexpr int kLeaseTries = 10;
constexpr auto kLeasePause = std::chrono::milliseconds(25);

// Opens through open(extraFlags) without waiting on anything: no open below a drive may block on
// a FIFO or wait out another program's lease, nor make a terminal the controlling one. O_NONBLOCK
// is cleared once the file is open. An open that keeps meeting a lease fails as "File already
// open" for the file at place; other failures return no descriptor, errno set.
template <typename Open> UniqueFd OpenWithoutWaiting(const PathPlace& place, Open open) {
    for (int attempt = 1;; ++attempt) {
        UniqueFd fd(open(O_NONBLOCK | O_NOCTTY));
        if (fd) {
            ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != EWOULDBLOCK) {
            return fd;
        }
        if (attempt >= kLeaseTries) {
            Fail(FailureKind::FileAlreadyOpen, place.native.string());
        }
        std::this_thread::sleep_for(kLeasePause);
    }
}

// Reopens the file that pathFd (O_PATH) holds with flags: the same file, whatever its name
// leads to by now. Through /proc where it is mounted; else by name, kept only when it is the
// same file.
UniqueFd ReopenRegular(const PathPlace& place, int pathFd, const struct stat& held, int flags) {
    const std::string self = "/proc/self/fd/" + std::to_string(pathFd);
    UniqueFd fd = OpenWithoutWaiting(place, [&](int extra) {
        return ::open(self.c_str(), (flags & ~(O_CREAT | O_EXCL | O_NOFOLLOW)) | extra);
    });
    if (fd || errno != ENOENT) {
        if (!fd) {
            throw FailureFromErrno(errno, place.native.string());
        }
        return fd;
    }
    fd = OpenWithoutWaiting(place, [&](int extra) {
        return ::openat(place.folder.Get(), place.name.c_str(),
                        (flags & ~(O_CREAT | O_EXCL | O_TRUNC)) | O_NOFOLLOW | extra);
    });
    if (!fd) {
        const int err = errno;
        RefuseLinkAt(place);
        throw FailureFromErrno(err, place.native.string());
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || st.st_dev != held.st_dev || st.st_ino != held.st_ino) {
        RefuseNotRegular(place);
    }
    if ((flags & O_TRUNC) != 0 && ::ftruncate(fd.Get(), 0) != 0) {
        throw FailureFromErrno(errno, place.native.string());
    }
    return fd;
}

// Opens the regular file at place below a drive without following a link, without blocking and
// without reaching a device: the entry is taken as it is (O_PATH), refused unless it is a regular
// file, and that same file opened with flags. With O_CREAT a missing file is created.
UniqueFd OpenRegularAt(const PathPlace& place, int flags) {
    constexpr int kTries = 3; // the name taken or freed by another program meanwhile
    for (int attempt = 0;; ++attempt) {
        UniqueFd held(
            ::openat(place.folder.Get(), place.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!held) {
            const int err = errno;
            if (err == ENOENT && (flags & O_CREAT) != 0) {
                UniqueFd created = OpenWithoutWaiting(place, [&](int extra) {
                    return ::openat(place.folder.Get(), place.name.c_str(),
                                    flags | O_EXCL | O_NOFOLLOW | O_CLOEXEC | extra, 0644);
                });
                if (created || errno != EEXIST || attempt + 1 >= kTries) {
                    if (!created) {
                        throw FailureFromErrno(errno, place.native.string());
                    }
                    return created;
                }
                continue;
            }
            RefuseLinkAt(place);
            throw FailureFromErrno(err, place.native.string());
        }
        struct stat st {};
        if (::fstat(held.Get(), &st) != 0) {
            throw FailureFromErrno(errno, place.native.string());
        }
        if (S_ISLNK(st.st_mode)) {
            throw LinkFailure(place.below);
        }
        if (S_ISDIR(st.st_mode)) {
            Fail(FailureKind::PathFileAccess, place.native.string());
        }
        if (!S_ISREG(st.st_mode)) {
            RefuseNotRegular(place);
        }
        return ReopenRegular(place, held.Get(), st, flags | O_CLOEXEC);
    }
}

} // namespace

std::filesystem::path Resolve(std::string_view path) {
    return ResolvePlace(path);
}

bool FileExists(std::string_view path) {
    try {
        if (path.empty()) {
            return false;
        }
        if (IsDrivePath(path)) {
            // Looked at, never opened: no open below a drive may block or reach a device.
            const auto place = OpenPlace(path);
            const auto entry = EntryAt(place);
            return entry && S_ISREG(entry->st_mode) &&
                   ::faccessat(place.folder.Get(), place.name.c_str(), R_OK, AT_SYMLINK_NOFOLLOW) ==
                       0;
        }
        const std::string p(path);
        const UniqueFd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat st {};
        return fd && ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode);
    } catch (const std::exception&) {
        return false;
    }
}

bool FolderExists(std::string_view path) {
    try {
        if (path.empty()) {
            return false;
        }
        if (IsDrivePath(path)) {
            const auto entry = EntryAt(OpenPlace(path));
            return entry && S_ISDIR(entry->st_mode);
        }
        std::error_code ec;
        return std::filesystem::is_directory(Resolve(path), ec);
    } catch (const std::exception&) {
        return false;
    }
}

Entry EntryOf(std::string_view path) {
    PathPlace place;
    try {
        place = OpenPlace(path);
    } catch (const Failure& f) {
        if (IsLinkFailure(f)) {
            throw;
        }
        return {}; // a drive that is gone, a bad name, a folder on the way missing or unreadable
    }
    Entry entry;
    entry.below = place.below;
    struct stat st {};
    if (::fstatat(place.folder.Get(), place.name.c_str(), &st,
                  place.belowDrive ? AT_SYMLINK_NOFOLLOW : 0) != 0) {
        return entry;
    }
    if (S_ISLNK(st.st_mode)) {
        throw LinkFailure(place.below);
    }
    entry.kind = S_ISDIR(st.st_mode)   ? EntryKind::Folder
                 : S_ISREG(st.st_mode) ? EntryKind::RegularFile
                                       : EntryKind::Other;
    return entry;
}

void RequireNoLink(std::string_view path) {
    if (auto link = LinkOnTheWay(path)) {
        throw *link;
    }
}

void MakeFolder(std::string_view path) {
    if (!IsDrivePath(path)) {
        const auto p = Resolve(path);
        if (::mkdir(p.c_str(), 0755) != 0) {
            if (errno == EEXIST && std::filesystem::is_directory(p)) {
                return;
            }
            ThrowErrno(p);
        }
        return;
    }
    const auto place = OpenPlace(path);
    if (::mkdirat(place.folder.Get(), place.name.c_str(), 0755) != 0) {
        const int err = errno;
        const auto entry = EntryAt(place);
        if (err == EEXIST && entry && S_ISDIR(entry->st_mode)) {
            return;
        }
        throw FailureFromErrno(err, place.native.string());
    }
}

void DeleteFile(std::string_view path) {
    // unlink never follows a link at the name itself.
    const auto place = OpenPlace(path);
    if (::unlinkat(place.folder.Get(), place.name.c_str(), 0) != 0) {
        ThrowErrno(place.native);
    }
}

void RenameFile(std::string_view from, std::string_view to) {
    const auto a = OpenPlace(from);
    const auto b = OpenPlace(to);
    if (IsDrivePath(from)) {
        EntryAt(a); // a link below a drive is not moved as if it were the file
    }
    if (::renameat(a.folder.Get(), a.name.c_str(), b.folder.Get(), b.name.c_str()) != 0) {
        ThrowErrno(a.native);
    }
    ::fsync(b.folder.Get());
}

std::int64_t FileLength(std::string_view path) {
    struct stat st {};
    if (IsDrivePath(path)) {
        const auto place = OpenPlace(path);
        const auto entry = EntryAt(place);
        if (!entry) {
            ThrowErrno(place.native);
        }
        st = *entry;
    } else {
        const auto p = Resolve(path);
        if (::stat(p.c_str(), &st) != 0) {
            ThrowErrno(p);
        }
    }
    return static_cast<std::int64_t>(st.st_size);
}

std::string ReadFile(std::string_view path) {
    File f(path, File::Mode::Read);
    std::string data(static_cast<std::size_t>(f.Length()), '\0');
    data.resize(f.Read(data.data(), data.size()));
    f.Close();
    return data;
}

void SyncFolder(const std::filesystem::path& folder) {
    const UniqueFd fd(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        ::fsync(fd.Get());
    }
}

namespace {

int OpenFlags(File::Mode mode) {
    switch (mode) {
    case File::Mode::Read:
        return O_RDONLY | O_CLOEXEC;
    case File::Mode::ReadWrite:
        return O_RDWR | O_CLOEXEC;
    case File::Mode::CreateEmpty:
        break;
    }
    return O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
}

} // namespace

File::File(std::string_view path, Mode mode) : File(OpenPlace(path), mode) {}

File::File(const PathPlace& place, Mode mode) : path_(place.native) {
    if (place.belowDrive) {
        fd_ = OpenRegularAt(place, OpenFlags(mode));
        return;
    }
    // A native path is opened as the system finds it, links included.
    fd_.Reset(::openat(place.folder.Get(), place.name.c_str(), OpenFlags(mode), 0644));
    if (!fd_) {
        ThrowErrno(path_);
    }
    struct stat st {};
    if (::fstat(fd_.Get(), &st) == 0 && S_ISDIR(st.st_mode)) {
        fd_.Reset();
        Fail(FailureKind::PathFileAccess, path_.string());
    }
}

std::int64_t File::Length() const {
    struct stat st {};
    if (::fstat(fd_.Get(), &st) != 0) {
        ThrowErrno(path_);
    }
    return static_cast<std::int64_t>(st.st_size);
}

void File::Seek(std::int64_t offset) {
    if (::lseek(fd_.Get(), static_cast<off_t>(offset), SEEK_SET) < 0) {
        ThrowErrno(path_);
    }
}

std::int64_t File::Position() const {
    const auto pos = ::lseek(fd_.Get(), 0, SEEK_CUR);
    if (pos < 0) {
        ThrowErrno(path_);
    }
    return static_cast<std::int64_t>(pos);
}

std::size_t File::Read(void* buffer, std::size_t size) {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const auto n = ::read(fd_.Get(), out + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(path_);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void File::ReadAt(std::int64_t offset, void* buffer, std::size_t size) {
    Seek(offset);
    if (Read(buffer, size) != size) {
        Fail(FailureKind::InputPastEnd);
    }
}

void File::Write(const void* data, std::size_t size) {
    const auto* in = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const auto n = ::write(fd_.Get(), in + done, size - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowErrno(path_);
        }
        done += static_cast<std::size_t>(n);
    }
}

void File::Truncate(std::int64_t length) {
    if (::ftruncate(fd_.Get(), static_cast<off_t>(length)) != 0) {
        ThrowErrno(path_);
    }
}

void File::Sync() {
    if (::fsync(fd_.Get()) != 0) {
        ThrowErrno(path_);
    }
}

void File::Close() {
    if (!fd_) {
        return;
    }
    const int rc = ::close(fd_.Release());
    if (rc != 0) {
        ThrowErrno(path_);
    }
}

} // namespace platform::fs
