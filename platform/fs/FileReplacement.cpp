#include "platform/fs/FileReplacement.h"

#include "platform/Failure.h"
#include "platform/forms/EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace platform::fs {
namespace {

std::optional<std::int64_t> g_writeLimit;
std::function<void()> g_beforeCommit;
bool g_exchangeRefused = false;

// How long a replacement waits for another process that holds the folder.
constexpr auto kFolderWait = std::chrono::seconds(3);
constexpr auto kFolderPoll = std::chrono::milliseconds(5);
// Tries at the copy's name when something keeps appearing there between removal and creation.
constexpr int kCreateTries = 4;

[[noreturn]] void ThrowErrno(int err, const std::filesystem::path& p) {
    throw FailureFromErrno(err, p.string());
}

[[noreturn]] void ThrowAccess(const std::filesystem::path& p) {
    Fail(FailureKind::PathFileAccess, p.string());
}

// The folders this process is replacing a file in, by device and inode.
class HeldFolders {
public:
    bool Take(dev_t dev, ino_t ino) {
        const std::lock_guard lock(mutex_);
        return held_.emplace(dev, ino).second;
    }
    void Give(dev_t dev, ino_t ino) {
        const std::lock_guard lock(mutex_);
        held_.erase({dev, ino});
    }

private:
    std::mutex mutex_;
    std::set<std::pair<dev_t, ino_t>> held_;
};

HeldFolders& Held() {
    static HeldFolders held;
    return held;
}

// Locks the open folder against replacements of other processes; waits a little for one that
// runs. A file system without locks is used without.
void LockFolder(int folderFd, const std::filesystem::path& folder) {
    const auto deadline = std::chrono::steady_clock::now() + kFolderWait;
    while (::flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK) {
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            Fail(FailureKind::FileAlreadyOpen, folder.string());
        }
        std::this_thread::sleep_for(kFolderPoll);
    }
}

} // namespace

void SetReplacementWriteLimit(std::optional<std::int64_t> bytes) {
    g_writeLimit = bytes;
}

void SetBeforeCommitHook(std::function<void()> hook) {
    g_beforeCommit = std::move(hook);
}

void SetRenameExchangeRefused(bool refused) {
    g_exchangeRefused = refused;
}

bool FileIdentity::operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

namespace {

FileIdentity IdentityFrom(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// Copies that the file systems refuse to make in the kernel (another file system, a kind of
// file or a kernel without the call): those bytes are read and written instead.
bool KernelCopyRefused(int err) {
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// A name a replacement may take: not empty, not a folder's own entries, not the copy's name.
bool IsReplaceableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name != kReplacementCopyName;
}

// True when the entry name of folder, not followed when it is a link, is a regular file of
// that identity.
bool EntryIsVersion(int folder, const std::string& name, const FileIdentity& expected) {
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           IdentityFrom(st) == expected;
}

// True when the entry name of folder, not followed when it is a link, is the file (device and
// inode) that st describes.
bool EntryIsFile(int folder, const std::string& name, const struct stat& file) {
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}

// File systems that cannot exchange two names (FAT before Linux 6.0, some FUSE file systems).
bool ExchangeRefused(int err) {
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

void RunCommitHook() {
    if (g_beforeCommit) {
        g_beforeCommit();
    }
}

int ExchangeNames(int folder, const char* a, const char* b) {
    return ::renameat2(folder, a, folder, b, RENAME_EXCHANGE);
}

} // namespace

FileIdentity IdentityOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        throw FailureFromErrno(errno, "");
    }
    return IdentityFrom(st);
}

bool NamesVersion(std::string_view path, const FileIdentity& expected) {
    try {
        return NamesVersion(OpenPlace(path), expected);
    } catch (const std::exception&) {
        return false; // a folder on the way gone or made a link: not the file read
    }
}

bool NamesVersion(const PathPlace& place, const FileIdentity& expected) {
    return place.folder && EntryIsVersion(place.folder.Get(), place.name, expected);
}

FileChangedFailure::FileChangedFailure(const std::filesystem::path& target)
    : Failure("The file changed while it was being written: " + target.string(),
              FailureNumber(FailureKind::PathFileAccess)) {}

FileReplacement::FileReplacement(const std::filesystem::path& target) {
    const auto name = target.filename().string();
    if (!IsReplaceableName(name)) {
        ThrowAccess(target);
    }
    Start(OpenNativePlace(target));
}

FileReplacement::FileReplacement(PathPlace place) {
    Start(std::move(place));
}

void FileReplacement::Start(PathPlace place) {
    target_ = place.native;
    name_ = place.name;
    folder_ = target_.parent_path();
    below_ = place.below;
    belowDrive_ = place.belowDrive;
    if (!IsReplaceableName(name_) || !place.folder) {
        ThrowAccess(target_);
    }
    folderFd_ = std::move(place.folder);
    struct stat folderStat {};
    if (::fstat(folderFd_.Get(), &folderStat) != 0) {
        const int err = errno;
        Release();
        ThrowErrno(err, target_);
    }
    if (!Held().Take(folderStat.st_dev, folderStat.st_ino)) {
        Release();
        Fail(FailureKind::FileAlreadyOpen, folder_.string());
    }
    try {
        LockFolder(folderFd_.Get(), folder_);
    } catch (...) {
        Held().Give(folderStat.st_dev, folderStat.st_ino);
        Release();
        throw;
    }
    // From here on Release() gives the folder back.
    created_ = true;

    try {
        // The old file's mode passes to the copy. Outside a drive a link is followed for it,
        // and replaced; below a drive a link is refused.
        std::optional<mode_t> oldMode;
        struct stat old {};
        if (::fstatat(folderFd_.Get(), name_.c_str(), &old,
                      belowDrive_ ? AT_SYMLINK_NOFOLLOW : 0) == 0) {
            if (S_ISLNK(old.st_mode)) {
                throw LinkFailure(below_);
            }
            if (belowDrive_ && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
                Fail(FailureKind::NotRegularFile, below_);
            }
            if (!S_ISREG(old.st_mode)) {
                ThrowAccess(target_);
            }
            oldMode = old.st_mode & 07777;
        } else if (errno != ENOENT) {
            ThrowErrno(errno, target_);
        }
        const std::string copyName(kReplacementCopyName);
        for (int attempt = 0; !copyFd_; ++attempt) {
            // A copy left by a crash goes first; unlink never follows a link.
            if (::unlinkat(folderFd_.Get(), copyName.c_str(), 0) != 0 && errno != ENOENT &&
                errno != EISDIR && errno != EPERM) {
                ThrowErrno(errno, CopyPath());
            }
            copyFd_.Reset(::openat(folderFd_.Get(), copyName.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                   oldMode ? 0600 : 0644));
            if (!copyFd_ && (errno != EEXIST || attempt + 1 >= kCreateTries)) {
                // Something the copy cannot replace stands at its name: that is named. Any other
                // failure is the file's (its folder read-only or full).
                ThrowErrno(errno, errno == EEXIST ? CopyPath() : target_);
            }
        }
        if (oldMode) {
            ::fchmod(copyFd_.Get(), *oldMode); // a file system without modes keeps its own
        }
    } catch (...) {
        Abandon();
        throw;
    }
}

FileReplacement::~FileReplacement() {
    Abandon();
}

std::filesystem::path FileReplacement::CopyPath() const {
    return folder_ / std::string(kReplacementCopyName);
}

void FileReplacement::Write(const void* data, std::size_t size) {
    if (!copyFd_ || failed_ || committed_) {
        ThrowAccess(CopyPath());
    }
    const std::int64_t before = written_;
    int err = 0;
    const auto done = WriteOut(static_cast<const char*>(data), Allowed(size), err);
    if (done == size) {
        written_ = before + static_cast<std::int64_t>(size);
        return;
    }
    // What this write put into the copy is taken back, so it can be tried again.
    Refuse(before, err, false);
}

std::size_t FileReplacement::Allowed(std::size_t count) const {
    if (g_writeLimit && written_ + static_cast<std::int64_t>(count) > *g_writeLimit) {
        return static_cast<std::size_t>(std::max<std::int64_t>(0, *g_writeLimit - written_));
    }
    return count;
}

std::size_t FileReplacement::WriteOut(const char* data, std::size_t size, int& err) {
    std::size_t done = 0;
    while (done < size) {
        const auto n = ::write(copyFd_.Get(), data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            err = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void FileReplacement::Refuse(std::int64_t before, int err, bool pastEnd) {
    TakeBack(before);
    if (err != 0) {
        ThrowErrno(err, target_);
    }
    if (pastEnd) {
        Fail(FailureKind::InputPastEnd);
    }
    Fail(FailureKind::DiskFull, target_.string());
}

void FileReplacement::CopyRange(File& source, std::int64_t offset, std::int64_t length) {
    if (!copyFd_ || failed_ || committed_) {
        ThrowAccess(CopyPath());
    }
    try {
        if (offset < 0 || length < 0) {
            throw Failure::Described(FailureKind::InputPastEnd, "Bad file position");
        }
        auto left = length;
        while (left > 0) {
            const auto block = std::min(left, kReplacementBlockSize);
            AppendFrom(source.Descriptor(), offset + (length - left),
                       static_cast<std::size_t>(block));
            left -= block;
            if (left > 0) {
                DoEvents();
            }
        }
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void FileReplacement::AppendFrom(int sourceFd, std::int64_t offset, std::size_t count) {
    const std::int64_t before = written_;
    const auto allowed = Allowed(count);
    std::size_t done = 0;
    int err = 0;
    bool pastEnd = false;
    while (done < allowed && err == 0 && !pastEnd) {
        if (kernelCopy_) {
            auto from = static_cast<loff_t>(offset + static_cast<std::int64_t>(done));
            const auto n =
                ::copy_file_range(sourceFd, &from, copyFd_.Get(), nullptr, allowed - done, 0);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && KernelCopyRefused(errno)) {
                kernelCopy_ = false;
                continue;
            }
            if (n < 0) {
                err = errno;
            } else if (n == 0) {
                pastEnd = true;
            } else {
                done += static_cast<std::size_t>(n);
            }
            continue;
        }
        if (buffer_.empty()) {
            buffer_.resize(static_cast<std::size_t>(kReplacementBlockSize));
        }
        const auto want = std::min(allowed - done, buffer_.size());
        const auto n = ::pread(sourceFd, buffer_.data(), want,
                               static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            pastEnd = n == 0;
            continue;
        }
        done += WriteOut(buffer_.data(), static_cast<std::size_t>(n), err);
    }
    if (done == count) {
        written_ = before + static_cast<std::int64_t>(count);
        return;
    }
    // What this block put into the copy is taken back.
    Refuse(before, err, pastEnd);
}

void FileReplacement::TakeBack(std::int64_t before) {
    if (::ftruncate(copyFd_.Get(), static_cast<off_t>(before)) != 0 ||
        ::lseek(copyFd_.Get(), static_cast<off_t>(before), SEEK_SET) !=
            static_cast<off_t>(before)) {
        failed_ = true;
    }
}

void FileReplacement::Commit() {
    Finish(nullptr);
}

void FileReplacement::Commit(const FileIdentity& expected) {
    Finish(&expected);
}

void FileReplacement::Finish(const FileIdentity* expected) {
    if (failed_ || committed_ || !created_) {
        ThrowAccess(CopyPath());
    }
    if (copyFd_) {
        const int fd = copyFd_.Release();
        const bool described = ::fstat(fd, &copy_) == 0;
        const bool synced = described && ::fsync(fd) == 0;
        const int syncError = errno;
        const bool closed = ::close(fd) == 0;
        if (!synced || !closed) {
            failed_ = true;
            ThrowErrno(synced ? errno : syncError, target_);
        }
    }
    if (expected != nullptr && ExchangeOver(*expected)) {
        return;
    }
    if (expected != nullptr && !EntryIsVersion(folderFd_.Get(), name_, *expected)) {
        Abandon();
        throw FileChangedFailure(target_);
    }
    // Between that check and the rename another program's version can still land and be lost:
    // only where the file system cannot exchange names.
    RunCommitHook();
    const std::string copyName(kReplacementCopyName);
    if (::renameat(folderFd_.Get(), copyName.c_str(), folderFd_.Get(), name_.c_str()) != 0) {
        ThrowErrno(errno, target_); // the complete copy stays for another try
    }
    committed_ = true;
    ::fsync(folderFd_.Get());
    Release();
}

bool FileReplacement::ExchangeOver(const FileIdentity& expected) {
    if (g_exchangeRefused) {
        return false;
    }
    const std::string copyName(kReplacementCopyName);
    RunCommitHook();
    if (ExchangeNames(folderFd_.Get(), copyName.c_str(), name_.c_str()) != 0) {
        const int err = errno;
        if (ExchangeRefused(err)) {
            return false; // checked and renamed instead
        }
        if (err == ENOENT) {
            Abandon(); // the file is gone: nothing takes its name
            throw FileChangedFailure(target_);
        }
        ThrowErrno(err, target_); // the complete copy stays for another try
    }
    // The name holds the new file now; the copy's name whatever the name held until then.
    if (EntryIsVersion(folderFd_.Get(), copyName, expected)) {
        ::unlinkat(folderFd_.Get(), copyName.c_str(), 0);
        committed_ = true;
        ::fsync(folderFd_.Get());
        Release();
        return true;
    }
    // Another program put its version there meanwhile: it gets its name back, as long as the
    // name still holds this replacement's file, and only this replacement's file is removed.
    // Whatever else lies at either name stays.
    if (EntryIsFile(folderFd_.Get(), name_, copy_) &&
        ExchangeNames(folderFd_.Get(), copyName.c_str(), name_.c_str()) == 0 &&
        EntryIsFile(folderFd_.Get(), copyName, copy_)) {
        ::unlinkat(folderFd_.Get(), copyName.c_str(), 0);
    }
    ::fsync(folderFd_.Get());
    failed_ = true;
    Release();
    throw FileChangedFailure(target_);
}

void FileReplacement::Abandon() noexcept {
    if (!created_ || committed_) {
        return;
    }
    copyFd_.Reset();
    // The folder is still held: the name is this replacement's own copy.
    const std::string copyName(kReplacementCopyName);
    ::unlinkat(folderFd_.Get(), copyName.c_str(), 0);
    failed_ = true;
    Release();
}

void FileReplacement::Release() noexcept {
    copyFd_.Reset();
    if (folderFd_) {
        if (created_) {
            struct stat st {};
            if (::fstat(folderFd_.Get(), &st) == 0) {
                Held().Give(st.st_dev, st.st_ino);
            }
        }
        folderFd_.Reset(); // lets go of the folder's lock
    }
    created_ = false;
}

void ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes) {
    FileReplacement replacement(target);
    replacement.Write(bytes);
    replacement.Commit();
}

void ReplaceProgramFile(std::string_view path, std::string_view bytes) {
    FileReplacement replacement(OpenPlace(path));
    replacement.Write(bytes);
    replacement.Commit();
}

} // namespace platform::fs
