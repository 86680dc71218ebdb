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
//   after it, as its own rename would have removed it. When the names cannot be settled in a
//   bounded number of exchanges (versions arriving faster than the exchanges go), the newest
//   version known is moved to a name of its own that no clean-up touches, and that name is
//   reported.
#include "platform/fs/FileIdentity.h"

#include <functional>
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
        Unsupported, // the file system cannot exchange names: nothing was done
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
// Tests only: while refused, every exchange of names fails as on a file system without it.
void SetRenameExchangeRefused(bool refused);

} // namespace platform::fs
