#pragma once
// Rewrites a file through a copy beside it, so the file is never lost or left half-written: a
// platform::fs::FileReplacement of the file, which must exist and be writable.
//
// The copy (the folder's fixed copy name, platform::fs::kReplacementCopyName) is created
// empty; the caller fills it with Write() and CopyRange()/AppendFile(), then calls Commit(),
// which flushes and syncs the copy and lets it take the file's name in one rename (the folder
// is synced after). Until then the file is untouched. A rewrite that is not committed (a
// failure, an exception, the caller giving up) deletes the copy when the object goes away.
//
// Every failure throws platform::Failure; after one, Commit() refuses.
#include "platform/fs/DriveWalk.h"
#include "platform/fs/FileReplacement.h"
#include "platform/fs/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tags {

// Size of the blocks in which file contents are moved (one buffer of this size at most).
inline constexpr std::int64_t kRewriteBlockSize = platform::fs::kReplacementBlockSize;

class FileRewrite {
public:
    // Starts a rewrite of the file at path (a program path). Throws when the file is missing,
    // read-only, or the copy cannot be created. copySuffix names no copy any more: every copy
    // takes the folder's fixed copy name.
    FileRewrite(std::string_view path, std::string_view copySuffix);
    // Starts a rewrite of the file at place (platform::fs::OpenPlace of its path): every check,
    // the copy and the commit go through the folder that place holds open.
    explicit FileRewrite(platform::fs::PathPlace place);
    ~FileRewrite();
    FileRewrite(const FileRewrite&) = delete;
    FileRewrite& operator=(const FileRewrite&) = delete;

    // Appends bytes to the copy.
    void Write(const void* data, std::size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

    // Appends length bytes of source, from offset on, in blocks of kRewriteBlockSize; the
    // message loop runs once between two blocks (not after the last). Throws when source
    // ends early.
    void CopyRange(platform::fs::File& source, std::int64_t offset, std::int64_t length);
    // Appends the whole content of the file at path (opened for reading and closed again).
    void AppendFile(std::string_view path);

    // Completes the copy (flush, sync, close) and lets it replace the file in one rename.
    void Commit();
    // The same, only while the file's name still names the version expected; otherwise the
    // copy is deleted and platform::fs::FileChangedFailure thrown.
    void Commit(const platform::fs::FileIdentity& expected);
    // Closes and deletes the copy now (also done by the destructor when not committed).
    void Abandon() noexcept;

    std::int64_t BytesWritten() const;
    bool Committed() const { return committed_; }
    const std::string& CopyPath() const { return copyPath_; }

private:
    void Guard(bool ok);
    void Finish(const platform::fs::FileIdentity* expected);

    platform::fs::PathPlace place_;
    std::string copyPath_;
    std::optional<platform::fs::FileReplacement> replacement_;
    bool failed_ = false;
    bool committed_ = false;
};

// True when the file at path may be changed: it exists and is not read-only.
bool FileIsWritable(std::string_view path);
// The same for the entry at place, looked at through its folder (never through a link below a
// drive).
bool FileIsWritable(const platform::fs::PathPlace& place);

} // namespace tags
