#pragma once
// The one way the program replaces a file (notes, cards, form-state files, the registry store,
// desktop files, MP3 rewrites): the new content goes into a copy beside the file, which takes
// the file's name in one step once it is complete and synced (below a drive, and over a known
// version, an exchange of the two names: platform/fs/ExchangeCommit.h). Until then the file is
// untouched; a failure, a full disk or a crash leaves the old file (or none) whole, never a
// half-written one. A failure names the file, never the copy, unless something that cannot be
// removed stands at the copy's name.
//
// The copy has one short fixed name in every folder (kReplacementCopyName), so that it is a
// valid name whatever the length of the file's own name, and so that a copy left behind by a
// crash is found and removed by the next replacement in that folder (versions another program
// wrote are never left there: they are kept under names of their own, kKeptVersionPrefix). The copy
// is created exclusively and never through a link; it takes the old file's mode before any byte is
// written. One replacement at a time holds a folder: another process waits for it, and a
// second replacement in the same folder from inside this one (through the message loop that
// CopyRange runs) fails at once.
//
// Below a drive the folder is reached without following a link, and a link at the file's name
// is refused ("a link on the iPod"), never followed or replaced.
//
// Every failure throws platform::Failure.
#include "platform/Failure.h"
#include "platform/UniqueFd.h"
#include "platform/fs/DriveWalk.h"
#include "platform/fs/ExchangeCommit.h"
#include "platform/fs/FileIdentity.h"
#include "platform/fs/FileSystem.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <vector>

namespace platform::fs {

// The copy's name, the same in every folder.
inline constexpr std::string_view kReplacementCopyName = ".orvane-new";

// Size of the blocks in which CopyRange moves file contents (one buffer of this size at most).
inline constexpr std::int64_t kReplacementBlockSize = 2097152;

// True when the program path names a regular file of that identity, reached as OpenPlace
// reaches it (below a drive, through no link) and not followed when it is a link itself.
bool NamesVersion(std::string_view path, const FileIdentity& expected);
// The same for the entry at place, looked at through the folder it holds open.
bool NamesVersion(const PathPlace& place, const FileIdentity& expected);

// What a failure adds before the path of a version kept aside.
inline constexpr std::string_view kKeptVersionNote =
    "; another program's newest version is kept as ";

// Commit's refusal when the name no longer names the version the new content was made from:
// the file was replaced, changed or removed meanwhile. kept: where the newest version of another
// program's was moved because it could not be given the file's name back (see
// platform/fs/ExchangeCommit.h), or empty.
class FileChangedFailure : public Failure {
public:
    explicit FileChangedFailure(const std::filesystem::path& target, std::string kept = {});
    // The kept version's path, as the file's own path is given (below a drive: there).
    const std::string& Kept() const { return kept_; }

private:
    std::string kept_;
};

class FileReplacement {
public:
    // Starts replacing the file at the native path target (it need not exist; a folder or
    // another kind of entry at that name is refused). Throws when the folder cannot be used
    // or the copy cannot be created.
    explicit FileReplacement(const std::filesystem::path& target);
    // Starts replacing the file at place (platform::fs::OpenPlace of a program path), in the
    // folder that place holds open.
    explicit FileReplacement(PathPlace place);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Appends bytes to the copy. A write that fails (a full disk, say) takes back what it put
    // into the copy, so that it can be tried again; when even that fails, the copy is unusable.
    void Write(const void* data, std::size_t size);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

    // Appends length bytes of source, from offset on, in blocks of kReplacementBlockSize; the
    // message loop runs once between two blocks (not after the last). The bytes are copied in
    // the kernel where the file systems allow it, else read and written. Throws when source
    // ends early; a block that fails is taken back as in Write.
    void CopyRange(File& source, std::int64_t offset, std::int64_t length);

    // Syncs the copy, lets it take the file's name in one step and syncs the folder. When only
    // that step fails, the copy stays complete and Commit may be tried again; after any other
    // failure it refuses. Below a drive the names are exchanged and checked as in
    // Commit(expected), over whatever regular file the name holds: an entry another program put
    // at the copy's name never takes the file's name, and the name holds the copy when Commit
    // returns. Otherwise (another program acted meanwhile) FileChangedFailure.
    void Commit();
    // Commit over the version expected, never over another (platform/fs/ExchangeCommit.h): the
    // copy and the file exchange names in one step and both are checked. When another program
    // put a version of its own at the name meanwhile, the name ends with the newest version, the
    // copy goes and FileChangedFailure is thrown. Where the file system cannot exchange names,
    // the name is checked just before a plain rename instead, which narrows the guarantee: a
    // version renamed into place between that check and the rename is replaced. The same route
    // serves Commit() where renameat2's flags are refused: a new file checks that its name is
    // still free, a file over another that the name holds a regular file.
    void Commit(const FileIdentity& expected);
    // Deletes the copy and lets the folder go (also done by the destructor when not
    // committed). The file stays as it was.
    void Abandon() noexcept;

    std::int64_t BytesWritten() const { return written_; }
    bool Committed() const { return committed_; }
    const std::filesystem::path& Target() const { return target_; }
    std::filesystem::path CopyPath() const;

private:
    void Start(PathPlace place);
    void Finish(const FileIdentity* expected);
    // The copy has the name: the replacement is over.
    void Done() noexcept;
    // Removes the copy, gives the folder back and throws FileChangedFailure.
    [[noreturn]] void Changed(const std::string& kept = {});
    void AppendFrom(int sourceFd, std::int64_t offset, std::size_t count);
    // How many of count more bytes the copy may take (all but under a test's write limit).
    std::size_t Allowed(std::size_t count) const;
    // Writes size bytes to the copy; returns how many went in, err set when a write failed.
    std::size_t WriteOut(const char* data, std::size_t size, int& err);
    void TakeBack(std::int64_t before);
    // Takes back what went into the copy since before and throws: the write's error, the
    // source's end (pastEnd), or a full disk.
    [[noreturn]] void Refuse(std::int64_t before, int err, bool pastEnd);
    void Release() noexcept;

    std::filesystem::path target_;
    std::filesystem::path folder_;
    std::string name_;
    std::string below_; // below a drive: the file's path there; empty for a native path
    bool belowDrive_ = false;
    UniqueFd folderFd_;
    UniqueFd copyFd_;
    FileKey copyKey_; // the copy, once created
    bool created_ = false;
    bool failed_ = false;
    bool committed_ = false;
    bool synced_ = false; // the copy is complete and on the disk
    std::int64_t written_ = 0;
    bool kernelCopy_ = true;   // false once the file systems refused a kernel copy
    std::vector<char> buffer_; // for copies the kernel does not make
};

// Replaces the file at the native path target with bytes, through a FileReplacement.
void ReplaceFileContent(const std::filesystem::path& target, std::string_view bytes);
// Replaces the file at the program path with bytes (below a drive, through no link).
void ReplaceProgramFile(std::string_view path, std::string_view bytes);

// Tests only (set through tests/support/FullDisk.h): while a limit is set, every replacement
// fails as on a full disk at the write that would take its copy past that many bytes.
void SetReplacementWriteLimit(std::optional<std::int64_t> bytes);
// Tests only: hook runs in every commit once the copy is complete, at the last moment before it
// takes the file's name (after the check where names are not exchanged): another program's
// rename landing then. The other steps: SetCommitStepHook (platform/fs/ExchangeCommit.h).
void SetBeforeCommitHook(std::function<void()> hook);

} // namespace platform::fs
