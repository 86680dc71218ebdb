/*
 * Rewrites a file through a platform::fs::FileReplacement, with every check and the final rename
 * going through the folder that a PathPlace holds open. The constructor refuses a missing or
 * unwritable file before any copy exists. Write, CopyRange and AppendFile then append to the copy,
 * and Finish checks again and commits. failed_ and committed_ gate each call through Guard, so one
 * failed step or a commit closes the object to further use.
 */
#include "tags/FileRewrite.h"

#include "platform/Failure.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tags {
namespace {

// The entry at place as it is: below a drive a link is looked at, not followed.
bool StatAt(const platform::fs::PathPlace& place, struct stat& st) {
    // A place without an open folder counts as a failure without calling fstatat.
    return place.folder && ::fstatat(place.folder.Get(), place.name.c_str(), &st,
                                     place.belowDrive ? AT_SYMLINK_NOFOLLOW : 0) == 0;
}

// Both tests must pass. The mode must grant write to someone, so a file with mode 0444 fails at
// once. faccessat must also grant write to this process, so a 0644 file fails for a process
// without its owner's rights.
bool IsWritable(const platform::fs::PathPlace& place, const struct stat& st) {
    constexpr auto kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
    return S_ISREG(st.st_mode) && (st.st_mode & kWriteBits) != 0 &&
           ::faccessat(place.folder.Get(), place.name.c_str(), W_OK,
                       place.belowDrive ? AT_SYMLINK_NOFOLLOW : 0) == 0;
}

// Throws unless the file at place exists and may be changed.
void RequireWritable(const platform::fs::PathPlace& place) {
    // Checks run in this order: stat, link, kind, write access. A folder passes the kind check but
    // never IsWritable, which needs a regular file, so it ends in PathFileAccess. A read-only
    // regular file ends in PermissionDenied.
    struct stat st {};
    if (!StatAt(place, st)) {
        throw platform::FailureFromErrno(errno, place.native.string());
    }
    if (S_ISLNK(st.st_mode)) {
        throw platform::fs::LinkFailure(place.below); // looked at only below a drive
    }
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        platform::Fail(platform::FailureKind::NotRegularFile,
                       place.belowDrive ? place.below : place.native.string());
    }
    if (!IsWritable(place, st)) {
        platform::Fail(S_ISDIR(st.st_mode) ? platform::FailureKind::PathFileAccess
                                           : platform::FailureKind::PermissionDenied,
                       place.native.string());
    }
}

} // namespace

bool FileIsWritable(std::string_view path) {
    try {
        // An empty path is false without opening anything, and any exception from OpenPlace also
        // reads as false.
        return !path.empty() && FileIsWritable(platform::fs::OpenPlace(path));
    } catch (const std::exception&) {
        return false;
    }
}

bool FileIsWritable(const platform::fs::PathPlace& place) {
    struct stat st {};
    return StatAt(place, st) && IsWritable(place, st);
}

FileRewrite::FileRewrite(std::string_view path, [[maybe_unused]] std::string_view copySuffix)
    : FileRewrite(platform::fs::OpenPlace(path)) {}

FileRewrite::FileRewrite(platform::fs::PathPlace place) : place_(std::move(place)) {
    RequireWritable(place_);
    // The copy lies beside the file as it is really spelled on the disk.
    replacement_.emplace(platform::fs::DuplicatePlace(place_));
    copyPath_ = replacement_->CopyPath().string();
}

FileRewrite::~FileRewrite() {
    Abandon();
}

std::int64_t FileRewrite::BytesWritten() const {
    return replacement_ ? replacement_->BytesWritten() : 0;
}

// Each entry point calls this first, so a rewrite that failed, committed or was abandoned throws
// PathFileAccess instead of touching the copy.
void FileRewrite::Guard(bool ok) {
    if (!ok) {
        platform::Fail(platform::FailureKind::PathFileAccess, place_.native.string());
    }
}

void FileRewrite::Write(const void* data, std::size_t size) {
    Guard(replacement_ && !failed_ && !committed_);
    try {
        replacement_->Write(data, size);
    } catch (...) {
        // Marking the failure before rethrowing makes every later append and Commit refuse through
        // Guard.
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
        RequireWritable(place_);
        if (expected != nullptr) {
            replacement_->Commit(*expected);
        } else {
            replacement_->Commit();
        }
    } catch (...) {
        failed_ = true;
        throw;
    }
    // committed_ is set only after the commit returns; from then on Abandon, and so the
    // destructor, leaves the file alone.
    committed_ = true;
}

void FileRewrite::Abandon() noexcept {
    if (!replacement_ || committed_) {
        return;
    }
    replacement_.reset(); // deletes the copy
    // failed_ makes every later call refuse. The empty replacement_ makes a second Abandon return
    // at once and BytesWritten report 0.
    failed_ = true;
}

} // namespace tags
