#pragma once
// What tells one version of a file from another, and one entry of a folder from another.
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace platform::fs {

// One version of a file: the file itself (device and inode), its size and the time of its last
// change.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& other) const;
};

// The file itself, whatever its content: device and inode.
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileKey& other) const = default;
};

FileIdentity IdentityFrom(const struct stat& st);
FileKey KeyFrom(const struct stat& st);
// The identity of the file open at fd (throws when it cannot be taken).
FileIdentity IdentityOf(int fd);

// The entry name of the open folder as it is, never followed when it is a link; nothing when
// there is none.
std::optional<struct stat> LookAt(int folder, const std::string& name);
// True when the entry name of folder, not followed when it is a link, is a regular file of that
// identity.
bool EntryIsVersion(int folder, const std::string& name, const FileIdentity& expected);
// True when the entry name of folder, not followed when it is a link, is the file key names.
bool EntryIsFile(int folder, const std::string& name, const FileKey& file);
// Removes the entry name of folder while it is still the file key names.
void RemoveIfStill(int folder, const std::string& name, const FileKey& file) noexcept;

} // namespace platform::fs
