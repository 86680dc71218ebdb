#pragma once
// An MP3 file open for one hand-over: the tag readers read it and the rewrite copies it through
// this one descriptor, so all of them see the same file, whatever happens to its name
// meanwhile. The identity it had when opened lets the rewrite check, just before its copy takes
// the name, that the name still names that very file, unchanged.
//
// Its first bytes (the ID3v2 tag, up to a limit) and its last 128 bytes (the place of the
// ID3v1.1 block) are read once, when first asked for; reads inside them take no system call.
// The length is the one the file had when opened.
#include "platform/fs/DriveWalk.h"
#include "platform/fs/FileReplacement.h"
#include "platform/fs/FileSystem.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tags {

class SongFile {
public:
    // The bytes read at once from the start: this many, or the whole ID3v2 tag when it is
    // longer, up to kMaxHeadBytes.
    static constexpr std::int64_t kHeadBytes = 65536;
    static constexpr std::int64_t kMaxHeadBytes = 1048576;
    static constexpr std::int64_t kTailBytes = 128;

    // Opens the file at path (a program path) for reading. Throws platform::Failure.
    explicit SongFile(std::string_view path);
    // Opens the file at place (platform::fs::OpenPlace of its path), which the song keeps: the
    // rewrite, its checks and its commit reach the file's name through that same folder.
    explicit SongFile(platform::fs::PathPlace place);

    platform::fs::File& File() { return file_; }
    const platform::fs::PathPlace& Place() const { return place_; }
    const platform::fs::FileIdentity& Identity() const { return identity_; }
    std::int64_t Length() const { return length_; }

    // The file's first bytes: min(length, kHeadBytes), or more for a longer ID3v2 tag.
    const std::string& Head();
    // The file's last min(length, kTailBytes) bytes.
    const std::string& Tail();
    // Up to size bytes at offset, fewer at the end of the file (its length when opened);
    // returns how many.
    std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t size);

    void Close() { file_.Close(); }

private:
    std::size_t ReadFile(std::int64_t offset, char* buffer, std::size_t size);

    platform::fs::PathPlace place_;
    platform::fs::File file_;
    platform::fs::FileIdentity identity_;
    std::int64_t length_ = 0;
    std::string head_;
    std::string tail_;
    bool headRead_ = false;
    bool tailRead_ = false;
};

} // namespace tags
