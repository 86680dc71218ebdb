#pragma once
// All file access of the program goes through here. Paths are the program's own: a drive
// and a colon followed by backslash-separated names ("e:\notes\Lyrics\x.txt") resolve
// through the drive map, each existing component matched ignoring letter case as the
// iPod's FAT file system does. Below a drive's folder no link is followed, on the way or at
// the end: a link met fails as "a link on the iPod" (platform/fs/DriveWalk.h). A path without
// a drive is taken as a native path.
//
// Failures throw platform::Failure with a description and a number.
#include "platform/UniqueFd.h"
#include "platform/fs/DriveWalk.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::fs {

// The native path of a program path (for messages, and for calls that never follow a link at
// the last name). A drive that is not mapped throws Failure (68); a link or a ".." on the way
// below a drive throws too.
std::filesystem::path Resolve(std::string_view path);

// True when a regular file can be opened for reading (false on any failure, a link below a
// drive included).
bool FileExists(std::string_view path);
// True when a folder is there (false on any failure, a link below a drive included).
bool FolderExists(std::string_view path);
// Throws the "a link on the iPod" failure when the way to path below a drive meets a link, the
// last name included; nothing otherwise (a missing file or folder is no failure here).
void RequireNoLink(std::string_view path);
// What lies at a path, looked at and never opened.
enum class EntryKind { Missing, Folder, RegularFile, Other };
struct Entry {
    EntryKind kind = EntryKind::Missing;
    std::string below; // below a drive: the path there as the disk spells it ("\Notes\Lyrics")
};
// The entry at path. Below a drive a link, on the way or at the end, throws the "a link on the
// iPod" failure; any other failure to reach the entry (a drive that is gone, a bad name, a
// folder on the way missing or unreadable) gives Missing.
Entry EntryOf(std::string_view path);
// Makes one folder (its parent must exist). Throws when it cannot.
void MakeFolder(std::string_view path);
void DeleteFile(std::string_view path);
// Gives a file a new name, replacing a file of that name, in one step.
void RenameFile(std::string_view from, std::string_view to);
std::int64_t FileLength(std::string_view path);
std::string ReadFile(std::string_view path);

// Syncs a folder's entry list (after a rename into it).
void SyncFolder(const std::filesystem::path& folder);

// A plain binary file handle on a file descriptor, closed on destruction. Below a drive only a
// regular file is opened, by an open that cannot block or reach a device: a FIFO, socket or
// device there fails as "not a regular file: \path\below\drive" before it is opened.
class File {
public:
    enum class Mode {
        Read,        // existing file, reading
        ReadWrite,   // existing file, reading and writing
        CreateEmpty, // created, or emptied when it exists; writing
    };
    File() = default;
    File(std::string_view path, Mode mode); // throws Failure
    // Opens the entry at place (platform::fs::OpenPlace), in the folder that place holds open.
    File(const PathPlace& place, Mode mode); // throws Failure

    bool IsOpen() const { return fd_.Valid(); }
    // The open descriptor (-1 when closed); the File keeps owning it.
    int Descriptor() const { return fd_.Get(); }
    std::int64_t Length() const;
    void Seek(std::int64_t offset);
    std::int64_t Position() const;
    // Reads up to size bytes; fewer at the end of the file.
    std::size_t Read(void* buffer, std::size_t size);
    // Reads exactly size bytes at offset (throws at the end of the file).
    void ReadAt(std::int64_t offset, void* buffer, std::size_t size);
    // Writes all bytes (throws on a short write: disk full, device gone).
    void Write(const void* data, std::size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    void Truncate(std::int64_t length);
    void Sync();
    void Close(); // throws when the close reports a write failure
    const std::filesystem::path& NativePath() const { return path_; }

private:
    UniqueFd fd_;
    std::filesystem::path path_;
};

} // namespace platform::fs
