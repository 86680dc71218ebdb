/*
 * Tells file versions and folder entries apart. FileIdentity is device and inode plus size and
 * modification time, and FileKey is device and inode alone. Entries are examined through LookAt,
 * which does not follow a link, so a link is judged as itself and never as its target.
 */
#include "platform/fs/FileIdentity.h"

#include "platform/Failure.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform::fs {

bool FileIdentity::operator==(const FileIdentity& other) const {
    // Equal only for the same file with the same size and the same modification time to the
    // nanosecond.
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

FileIdentity IdentityFrom(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

FileKey KeyFrom(const struct stat& st) {
    return {st.st_dev, st.st_ino};
}

FileIdentity IdentityOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        throw FailureFromErrno(errno, "");
    }
    return IdentityFrom(st);
}

std::optional<struct stat> LookAt(int folder, const std::string& name) {
    struct stat st {};
    // Any failure, not only a missing name, gives nothing.
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return st;
}

bool EntryIsVersion(int folder, const std::string& name, const FileIdentity& expected) {
    const auto st = LookAt(folder, name);
    return st && S_ISREG(st->st_mode) && IdentityFrom(*st) == expected;
}

bool EntryIsFile(int folder, const std::string& name, const FileKey& file) {
    const auto st = LookAt(folder, name);
    return st && KeyFrom(*st) == file;
}

void RemoveIfStill(int folder, const std::string& name, const FileKey& file) noexcept {
    // The entry is unlinked only while the name still holds that device and inode; the unlinkat
    // result is not looked at.
    if (EntryIsFile(folder, name, file)) {
        ::unlinkat(folder, name.c_str(), 0);
    }
}

} // namespace platform::fs
