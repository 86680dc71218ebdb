#include "tags/FileRewrite.h"

#include "platform/Failure.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tags {
namespace {

bool IsWritable(const std::filesystem::path& native, const struct stat& st) {
    constexpr auto kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
    return S_ISREG(st.st_mode) && (st.st_mode & kWriteBits) != 0 &&
           ::access(native.c_str(), W_OK) == 0;
}

// Throws unless the file at native exists and may be changed.
void RequireWritable(const std::filesystem::path& native) {
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) {
        throw platform::FailureFromErrno(errno, native.string());
    }
    if (!IsWritable(native, st)) {
        platform::Fail(platform::FailureKind::PermissionDenied, native.string());
    }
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

FileRewrite::FileRewrite(std::string_view path, [[maybe_unused]] std::string_view copySuffix)
    : path_(path) {
    nativeFile_ = std::filesystem::absolute(platform::fs::Resolve(path_));
    RequireWritable(nativeFile_);
    // The copy lies beside the file as it is really spelled on the disk.
    replacement_.emplace(platform::fs::OpenPlace(path_));
    copyPath_ = replacement_->CopyPath().string();
}

FileRewrite::~FileRewrite() {
    Abandon();
}

std::int64_t FileRewrite::BytesWritten() const {
    return replacement_ ? replacement_->BytesWritten() : 0;
}

void FileRewrite::Guard(bool ok) {
    if (!ok) {
        platform::Fail(platform::FailureKind::PathFileAccess,
                       "the copy " + copyPath_ + " is not open");
    }
}

void FileRewrite::Write(const void* data, std::size_t size) {
    Guard(replacement_ && !failed_ && !committed_);
    try {
        replacement_->Write(data, size);
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void FileRewrite::CopyRange(platform::fs::File& source, std::int64_t offset, std::int64_t length) {
    Guard(replacement_ && !failed_ && !committed_);
    try {
        replacement_->CopyRange(source, offset, length);
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void FileRewrite::AppendFile(std::string_view path) {
    Guard(replacement_ && !failed_ && !committed_);
    try {
        platform::fs::File source(path, platform::fs::File::Mode::Read);
        replacement_->CopyRange(source, 0, source.Length());
        source.Close();
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void FileRewrite::Commit() {
    Finish(nullptr);
}

void FileRewrite::Commit(const platform::fs::FileIdentity& expected) {
    Finish(&expected);
}

void FileRewrite::Finish(const platform::fs::FileIdentity* expected) {
    Guard(replacement_ && !failed_ && !committed_);
    try {
        // The file may have been made read-only since the copy began.
        RequireWritable(nativeFile_);
        if (expected != nullptr) {
            replacement_->Commit(*expected);
        } else {
            replacement_->Commit();
        }
    } catch (...) {
        failed_ = true;
        throw;
    }
    committed_ = true;
}

void FileRewrite::Abandon() noexcept {
    if (!replacement_ || committed_) {
        return;
    }
    replacement_.reset(); // deletes the copy
    failed_ = true;
}

} // namespace tags
