#include "platform/fs/FileSystem.h"

#include "platform/Failure.h"
#include "platform/fs/Drives.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::fs {
namespace {

std::vector<std::string> SplitComponents(std::string_view rest) {
    std::vector<std::string> parts;
    std::string current;
    for (const char c : rest) {
        if (c == '\\' || c == '/') {
            if (!current.empty()) {
                parts.push_back(current);
            }
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        parts.push_back(current);
    }
    return parts;
}

// The entry of folder whose name equals name ignoring letter case (exact match first).
std::filesystem::path MatchComponent(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    const auto exact = folder / name;
    if (name == "." || name == ".." ||
        std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) {
        return exact;
    }
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (text::EqualsNoCase(it->path().filename().string(), name)) {
            return it->path();
        }
    }
    return exact;
}

[[noreturn]] void ThrowErrno(const std::filesystem::path& p) {
    throw FailureFromErrno(errno, p.string());
}

} // namespace

std::filesystem::path Resolve(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        auto folder = DriveFolder(std::string(path.substr(0, 2)));
        if (folder.empty()) {
            Fail(FailureKind::DeviceUnavailable);
        }
        for (const auto& part : SplitComponents(path.substr(2))) {
            folder = MatchComponent(folder, part);
        }
        return folder;
    }
    return std::filesystem::path(std::string(path));
}

bool FileExists(std::string_view path) {
    try {
        const auto p = Resolve(path);
        if (path.empty()) {
            return false;
        }
        const UniqueFd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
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
        std::error_code ec;
        return !path.empty() && std::filesystem::is_directory(Resolve(path), ec);
    } catch (const std::exception&) {
        return false;
    }
}

void MakeFolder(std::string_view path) {
    const auto p = Resolve(path);
    if (::mkdir(p.c_str(), 0755) != 0) {
        if (errno == EEXIST && std::filesystem::is_directory(p)) {
            return;
        }
        ThrowErrno(p);
    }
}

void DeleteFile(std::string_view path) {
    const auto p = Resolve(path);
    if (::unlink(p.c_str()) != 0) {
        ThrowErrno(p);
    }
}

void RenameFile(std::string_view from, std::string_view to) {
    const auto a = Resolve(from);
    const auto b = Resolve(to);
    if (::rename(a.c_str(), b.c_str()) != 0) {
        ThrowErrno(a);
    }
    SyncFolder(b.parent_path());
}

std::int64_t FileLength(std::string_view path) {
    const auto p = Resolve(path);
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) {
        ThrowErrno(p);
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

File::File(std::string_view path, Mode mode) : path_(Resolve(path)) {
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
    fd_.Reset(::open(path_.c_str(), flags, 0644));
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
