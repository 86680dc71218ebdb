#include "platform/fs/FileSystem.h"

#include "platform/Failure.h"
#include "platform/fs/DriveWalk.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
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

// Opens the entry at place without following a link at its name; throws the link failure
// when the name is a link below a drive.
UniqueFd OpenAt(const PathPlace& place, int flags, mode_t mode = 0644) {
    UniqueFd fd(::openat(place.folder.Get(), place.name.c_str(), flags | O_NOFOLLOW, mode));
    if (!fd) {
        const int err = errno;
        RefuseLinkAt(place);
        throw FailureFromErrno(err, place.native.string());
    }
    return fd;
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
        UniqueFd fd;
        if (IsDrivePath(path)) {
            fd = OpenAt(OpenPlace(path), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        } else {
            const std::string p(path);
            fd.Reset(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        }
        if (!fd) {
            return false;
        }
        struct stat st {};
        const bool regular = ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode);
        return regular;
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

File::File(std::string_view path, Mode mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR;
        break;
    case Mode::CreateEmpty:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    }
    if (IsDrivePath(path)) {
        const auto place = OpenPlace(path);
        path_ = place.native;
        fd_ = OpenAt(place, flags);
    } else {
        path_ = std::filesystem::path(std::string(path));
        fd_.Reset(::open(path_.c_str(), flags, 0644));
        if (!fd_) {
            ThrowErrno(path_);
        }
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
