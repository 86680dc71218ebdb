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
    if (!hook) {
        SetCommitStepHook(nullptr);
        return;
    }
    SetCommitStepHook([hook = std::move(hook)](CommitStep step) {
        if (step == CommitStep::BeforeTakingName) {
            hook();
        }
    });
}

namespace {

// Copies that the file systems refuse to make in the kernel (another file system, a kind of
// file or a kernel without the call): those bytes are read and written instead.
bool KernelCopyRefused(int err) {
    return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// A name a replacement may take: not empty, not a folder's own entries, not the copy's name.
bool IsReplaceableName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name != kReplacementCopyName;
}

} // namespace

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

FileChangedFailure::FileChangedFailure(const std::filesystem::path& target, std::string kept)
    : Failure("The file changed while it was being written: " + target.string() +
                  (kept.empty() ? "" : std::string(kKeptVersionNote) + kept),
              FailureNumber(FailureKind::PathFileAccess)),
      kept_(std::move(kept)) {}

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
            // A copy left by a crash goes first; unlink never follows a link. A failure is the
            // file's (its folder read-only, say), unless something that cannot be removed
            // stands at the copy's name: then that is named.
            if (::unlinkat(folderFd_.Get(), copyName.c_str(), 0) != 0 && errno != ENOENT &&
                errno != EISDIR && errno != EPERM) {
                const int err = errno;
                ThrowErrno(err, err != EROFS && LookAt(folderFd_.Get(), copyName) ? CopyPath()
                                                                                  : target_);
            }
            copyFd_.Reset(::openat(folderFd_.Get(), copyName.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                                   oldMode ? 0600 : 0644));
            if (!copyFd_ && (errno != EEXIST || attempt + 1 >= kCreateTries)) {
                ThrowErrno(errno, errno == EEXIST ? CopyPath() : target_);
            }
        }
        struct stat copy {};
        if (::fstat(copyFd_.Get(), &copy) != 0) {
            ThrowErrno(errno, target_);
        }
        copyKey_ = KeyFrom(copy);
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
    if (!copyFd_ || failed_ || committed_ || synced_) {
        ThrowAccess(target_);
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
    if (!copyFd_ || failed_ || committed_ || synced_) {
        ThrowAccess(target_);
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
        ThrowAccess(target_);
    }
    // The copy stays open until the replacement is over: its link count tells whether a rename
    // of another program's replaced it.
    if (!synced_) {
        if (::fsync(copyFd_.Get()) != 0) {
            failed_ = true;
            ThrowErrno(errno, target_);
        }
        synced_ = true;
    }
    const std::string copyName(kReplacementCopyName);
    // Below a drive, where other programs write too, and wherever the version is known, the
    // names are exchanged. Elsewhere a link at the name is replaced by the file, as before.
    if (expected != nullptr || belowDrive_) {
        using Outcome = ExchangeCommitResult::Outcome;
        const auto result =
            CommitByExchange(folderFd_.Get(), copyName, name_, copyFd_.Get(), expected);
        switch (result.outcome) {
        case Outcome::Replaced:
            Done();
            return;
        case Outcome::Changed:
            Changed(result.kept);
        case Outcome::Failed:
            ThrowErrno(result.error, target_); // the complete copy stays for another try
        case Outcome::Unsupported:
            break;
        }
        if (expected != nullptr) {
            if (!EntryIsVersion(folderFd_.Get(), name_, *expected)) {
                Changed();
            }
        } else if (const auto atName = LookAt(folderFd_.Get(), name_);
                   atName && !S_ISREG(atName->st_mode)) {
            Changed(); // never over a link, a FIFO or a folder put there meanwhile
        }
    }
    // Between the check and the rename another program's version can still land and be
    // replaced: only where the file system cannot exchange names.
    if (!EntryIsFile(folderFd_.Get(), copyName, copyKey_)) {
        Changed(); // something else was put at the copy's name: it never takes the file's
    }
    RunCommitStep(CommitStep::BeforeTakingName);
    if (::renameat(folderFd_.Get(), copyName.c_str(), folderFd_.Get(), name_.c_str()) != 0) {
        ThrowErrno(errno, target_); // the complete copy stays for another try
    }
    if (!EntryIsFile(folderFd_.Get(), name_, copyKey_)) {
        Changed();
    }
    Done();
}

void FileReplacement::Done() noexcept {
    committed_ = true;
    ::fsync(folderFd_.Get());
    Release();
}

void FileReplacement::Changed(const std::string& kept) {
    std::string keptPath; // named as the file is
    if (!kept.empty()) {
        keptPath = belowDrive_ ? below_.substr(0, below_.rfind('\\') + 1) + kept
                               : (folder_ / kept).string();
    }
    ::fsync(folderFd_.Get());
    Abandon();
    throw FileChangedFailure(target_, keptPath);
}

void FileReplacement::Abandon() noexcept {
    if (!created_ || committed_) {
        return;
    }
    copyFd_.Reset();
    // Only the copy itself is removed, never what another program put at its name.
    RemoveIfStill(folderFd_.Get(), std::string(kReplacementCopyName), copyKey_);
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
