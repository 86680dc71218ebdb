#pragma once
// The last step of a replacement over a known version of a file: the complete copy and the file
// exchange names in one step (renameat2 RENAME_EXCHANGE), then both names are looked at.
//
// Other programs may rename versions of their own onto the file's name at any moment, and a
// hostile one may put an entry of its own at the copy's name. Whatever the interleaving, once the
// commit is over:
// - the name holds the copy only when the version expected was what the copy replaced, and it
//   holds it at the moment that is reported (Replaced);
// - otherwise the name holds what it would hold had the copy never been made: the version
//   expected, or the newest version another program put there;
// - a version of another program's is removed only when a newer one of its own took the name
//   after it, as its own rename would have removed it;
// - a program that replaces the file by exchanging a version of its own with the file's name
//   keeps its version at the name, and finds at its own name what the file held before, as its
//   exchange would have left it had the copy never been made.
// When the names cannot be settled in a bounded number of exchanges (versions arriving faster
// than the exchanges go), the newest version known is moved to a name of its own that no clean-up
// touches, and that name is reported.
#include "platform/fs/FileIdentity.h"

#include <functional>
#include <optional>
#include <string>

namespace platform::fs {

// Where another program may act during a commit (seams for tests).
enum class CommitStep {
    BeforeTakingName, // the copy is complete and about to take the file's name
    AfterTakingName,  // the copy took the name; what the name held lies at the copy's name
    BeforeGivingBack, // about to give the name back to what another program put there
};

// The prefix of the names versions are kept at when they cannot be settled at the file's name.
inline constexpr std::string_view kKeptVersionPrefix = ".orvane-kept-";

struct ExchangeCommitResult {
    enum class Outcome {
        Unsupported, // the file system (or a sandbox) refuses the flags: nothing was done
        Replaced,    // the copy holds the name, the version expected is gone
        Changed,     // the copy does not hold the name (see above); the copy may remain
        Failed,      // the exchange failed (error): nothing changed, the copy stays complete
    };
    Outcome outcome = Outcome::Failed;
    int error = 0;
    std::string kept; // Changed: the name in the folder that the newest version was moved to
};

// Commits the complete copy (copyName in the open folder, open at copyFd) over the version
// expected at name; expected null: over whatever regular file the name holds, or none.
ExchangeCommitResult CommitByExchange(int folder, const std::string& copyName,
                                      const std::string& name, int copyFd,
                                      const FileIdentity* expected);

// Runs the commit step hook (tests only; nothing when none is set).
void RunCommitStep(CommitStep step);

// Tests only: the hook runs at each step of every commit.
void SetCommitStepHook(std::function<void(CommitStep)> hook);
// True for the errors with which a file system or a sandbox refuses renameat2's flags
// (RENAME_EXCHANGE, RENAME_NOREPLACE): FAT before Linux 6.0 and some FUSE file systems answer
// EINVAL, old kernels ENOSYS, others EOPNOTSUPP, and a seccomp filter that allows only the plain
// rename EPERM. Such a refusal takes the route of file systems without those flags; a real
// permission failure then fails on that route's own rename.
bool RenameFlagsRefused(int err);

// renameat2 within the open folder with flags; 0 or the error.
int RenameInFolder(int folder, const std::string& from, const std::string& to, unsigned flags);
// Moves from to the free name to: with RENAME_NOREPLACE, or where that is refused, a check that
// the name is free followed by a plain rename. 0 or the error (EEXIST: the name is taken).
int RenameToFreeName(int folder, const std::string& from, const std::string& to);

// Tests only: how a file system or a sandbox refuses renameat2's flags.
struct RenameRefusal {
    unsigned flags = 0; // calls with any of these flags are refused
    int error = 0;
    // A file system looks the names up first (a missing name gives ENOENT, as the kernel
    // answers before the file system is asked); a sandbox refuses the call before anything.
    bool afterLookup = true;
};
// Tests only: while set, renameat2 calls with those flags fail as the refusal says.
void SetRenameRefusal(std::optional<RenameRefusal> refusal);

} // namespace platform::fs
