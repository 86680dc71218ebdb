#include "tags/FileRewrite.h"

#include "platform/Failure.h"
#include "platform/forms/EventLoop.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tags {
namespace {

std::optional<std::int64_t> g_writeLimit;

// Failures are numbered as the platform numbers them.
[[noreturn]] void Fail(const std::string& what, int number) {
    throw platform::Failure(what, number);
}

bool IsWritable(const std::filesystem::path& native, const struct stat& st) {
    constexpr auto kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
    return S_ISREG(st.st_mode) && (st.st_mode & kWriteBits) != 0 &&
           ::access(native.c_str(), W_OK) == 0;
}

} // namespace

bool FileIsWritable(std::string_view path) {
    try {
        const auto native = platform::fs::Resolve(path);
        struct stat st {};
        return !path.empty() && ::stat(native.c_str(), &st) == 0 && IsWritable(native, st);
    } catch (const std::exception&) {
        return false;
    }
}

void FileRewrite::FailWritesAfterForTesting(std::optional<std::int64_t> bytes) {
    g_writeLimit = bytes;
}

FileRewrite::FileRewrite(std::string_view path, std::string_view copySuffix)
    : path_(path), copyPath_(std::string(path) + std::string(copySuffix)),
      writeLimit_(g_writeLimit) {
    if (copySuffix.empty()) {
        Fail("Path/File access error: no name for the copy of " + path_,
             platform::failures::kPathFileAccess);
    }
    nativeFile_ = std::filesystem::absolute(platform::fs::Resolve(path_));
    struct stat st {};
    if (::stat(nativeFile_.c_str(), &st) != 0) {
        throw platform::FailureFromErrno(errno, nativeFile_.string());
    }
    if (!IsWritable(nativeFile_, st)) {
        Fail("Permission denied: " + nativeFile_.string(), platform::failures::kPermissionDenied);
    }
    // The copy lies beside the file as it is really spelled on the disk.
    nativeCopy_ = nativeFile_;
    nativeCopy_ += std::string(copySuffix);
    // A stale entry of the copy's name is removed rather than written through (it could be a
    // link to another file).
    struct stat stale {};
    if (::lstat(nativeCopy_.c_str(), &stale) == 0 && ::unlink(nativeCopy_.c_str()) != 0) {
        throw platform::FailureFromErrno(errno, nativeCopy_.string());
    }
    copy_ = platform::fs::File(nativeCopy_.string(), platform::fs::File::Mode::CreateEmpty);
    created_ = true;
    // The new file keeps the old one's permissions (where the file system has any).
    ::chmod(nativeCopy_.c_str(), st.st_mode & 07777);
}

FileRewrite::~FileRewrite() {
    Abandon();
}

void FileRewrite::Guard(bool ok) {
    if (!ok) {
        Fail("Path/File access error: the copy " + copyPath_ + " is not open",
             platform::failures::kPathFileAccess);
    }
}

void FileRewrite::Write(const void* data, std::size_t size) {
    Guard(created_ && !failed_ && !committed_);
    try {
        auto allowed = size;
        if (writeLimit_ && written_ + static_cast<std::int64_t>(size) > *writeLimit_) {
            allowed = static_cast<std::size_t>(std::max<std::int64_t>(0, *writeLimit_ - written_));
        }
        copy_.Write(data, allowed);
        written_ += static_cast<std::int64_t>(allowed);
        if (allowed != size) {
            Fail("Disk full: " + nativeCopy_.string(), platform::failures::kDiskFull);
        }
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void FileRewrite::CopyRange(platform::fs::File& source, std::int64_t offset, std::int64_t length) {
    Guard(created_ && !failed_ && !committed_);
    try {
        if (offset < 0 || length < 0) {
            Fail("Bad file position", platform::failures::kInputPastEnd);
        }
        if (length == 0) {
            return;
        }
        source.Seek(offset);
        const auto bufferSize = static_cast<std::size_t>(std::min(length, kRewriteBlockSize));
        if (buffer_.size() < bufferSize) {
            buffer_.resize(bufferSize);
        }
        auto left = length;
        while (left > 0) {
            const auto block = static_cast<std::size_t>(std::min(left, kRewriteBlockSize));
            if (source.Read(buffer_.data(), block) != block) {
                Fail("Input past end of file", platform::failures::kInputPastEnd);
            }
            Write(buffer_.data(), block);
            left -= static_cast<std::int64_t>(block);
            if (left > 0) {
                platform::DoEvents();
            }
        }
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void FileRewrite::AppendFile(std::string_view path) {
    Guard(created_ && !failed_ && !committed_);
    try {
        platform::fs::File source(path, platform::fs::File::Mode::Read);
        CopyRange(source, 0, source.Length());
        source.Close();
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void FileRewrite::Commit() {
    Guard(created_ && !failed_ && !committed_);
    try {
        // The file may have been made read-only since the copy began.
        struct stat st {};
        if (::stat(nativeFile_.c_str(), &st) != 0) {
            throw platform::FailureFromErrno(errno, nativeFile_.string());
        }
        if (!IsWritable(nativeFile_, st)) {
            Fail("Permission denied: " + nativeFile_.string(),
                 platform::failures::kPermissionDenied);
        }
        copy_.Sync();
        copy_.Close();
        if (::rename(nativeCopy_.c_str(), nativeFile_.c_str()) != 0) {
            throw platform::FailureFromErrno(errno, nativeFile_.string());
        }
    } catch (...) {
        failed_ = true;
        throw;
    }
    committed_ = true;
    platform::fs::SyncFolder(nativeFile_.parent_path());
}

void FileRewrite::Abandon() noexcept {
    if (!created_ || committed_) {
        return;
    }
    try {
        copy_.Close();
    } catch (...) {
        // The copy goes away anyway.
    }
    ::unlink(nativeCopy_.c_str());
    created_ = false;
    failed_ = true;
}

} // namespace tags
