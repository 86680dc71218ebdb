#include "platform/fs/ExchangeCommit.h"

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform::fs {
namespace {

std::function<void(CommitStep)> g_stepHook;
std::optional<RenameRefusal> g_refusal;

// Exchanges after which versions that keep arriving are kept aside instead.
constexpr int kSettleRounds = 32;
// Tries to fetch the copy back from where another program's exchanges keep moving it.
constexpr int kFetchRounds = 128;
// The first exchanges are made at once, as later ones are every other time: the shorter the time
// between two exchanges, the likelier no rename lands in it. The others wait a moment of random
// length first, so that a program whose renames take turns with these exchanges in the folder's
// lock falls out of step.
constexpr int kPromptRounds = 4;
constexpr int kMaxPauseMicroseconds = 200;
// Names tried for a version kept aside.
constexpr int kKeptNames = 999;

void PauseBeforeRound(int round) {
    if (round < kPromptRounds || round % 2 == 0) {
        return;
    }
    static thread_local std::minstd_rand random(static_cast<std::minstd_rand::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> pause(0, kMaxPauseMicroseconds);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
}

// True when the test's refusal applies to a call with flags.
bool Refused(int folder, const std::string& from, const std::string& to, unsigned flags) {
    if (!g_refusal || (g_refusal->flags & flags) == 0) {
        return false;
    }
    if (g_refusal->afterLookup &&
        (!LookAt(folder, from) || ((flags & RENAME_EXCHANGE) != 0 && !LookAt(folder, to)))) {
        return false; // the kernel answers ENOENT before the file system is asked
    }
    return true;
}

// 0, or the error of the exchange.
int ExchangeNames(int folder, const std::string& a, const std::string& b) {
    return RenameInFolder(folder, a, b, RENAME_EXCHANGE);
}

// Moves what lies at name to a name of its own that no clean-up touches; that name, or "" when
// none could be taken.
std::string KeepAside(int folder, const std::string& name) {
    for (int i = 1; i <= kKeptNames; ++i) {
        const std::string kept = std::string(kKeptVersionPrefix) + std::to_string(i);
        const int err = RenameToFreeName(folder, name, kept);
        if (err == 0) {
            return kept;
        }
        if (err != EEXIST) {
            break;
        }
    }
    return {};
}

// The copy, which the exchanges may move between the two names (or another program away).
struct Copy {
    FileKey key;
    int fd;
    bool tookName; // the copy held the file's name after the first exchange
};

// True when the copy has no name any more: a rename of another program's replaced it.
bool CopyReplaced(const Copy& copy) {
    struct stat st {};
    return ::fstat(copy.fd, &st) == 0 && st.st_nlink == 0;
}

// The name in the folder that the file key names, if any (another folder, or none, gives none).
std::optional<std::string> NameOf(int folder, const FileKey& key) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return std::nullopt;
    }
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (entry->d_ino == key.inode && name != "." && name != ".." &&
            EntryIsFile(folder, name, key)) {
            found = name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// The copy, moved away from both names by a program that exchanges names of its own, is fetched
// back to the copy's name (what that name holds goes where the copy lay, as that program's own
// exchange would have put it there) and removed. When the copy is gone meanwhile (that program
// removed its name, or renamed over it), the entry replaced is removed from the copy's name, as
// that removal would have removed it; with no entry replaced given, what lies there stays. Returns
// the name the entry at the copy's name was kept at, when the copy could not be fetched (it kept
// moving, or lies in another folder by now): a clean-up never removes that entry.
std::string FetchCopyBack(int folder, const std::string& copyName, const Copy& copy,
                          std::optional<FileKey> replaced = std::nullopt) {
    for (int round = 0; round < kFetchRounds; ++round) {
        if (EntryIsFile(folder, copyName, copy.key)) {
            RemoveIfStill(folder, copyName, copy.key);
            return {};
        }
        if (CopyReplaced(copy)) {
            if (replaced) {
                RemoveIfStill(folder, copyName, *replaced);
            }
            return {};
        }
        if (!LookAt(folder, copyName)) {
            return {}; // nothing to put in the copy's place
        }
        PauseBeforeRound(round);
        // A listing made while names change may miss one: the copy is looked for again. The
        // name found is checked last thing before the exchange, so that little time is left for
        // another program to give it to another entry.
        const auto where = NameOf(folder, copy.key);
        if (!where) {
            continue;
        }
        if (ExchangeNames(folder, copyName, *where) == 0 &&
            !EntryIsFile(folder, copyName, copy.key)) {
            // That name was given to another entry between the listing and the exchange: it gets
            // its name back at once.
            ExchangeNames(folder, copyName, *where);
        }
    }
    return KeepAside(folder, copyName);
}

// Gives the name to what lies at the copy's name (wanted), while other programs may rename
// versions onto the name. Each exchange brings back to the copy's name what the name held; when
// that is what the exchange before put there (atName), nothing arrived at the name between the
// two. An entry that did arrive is newer than all before it, and the next exchange gives it the
// name; the older one it would have replaced comes back to the copy's name.
//
// Once settled: the copy, when it came back, is removed. Otherwise what came back takes the
// copy's place (FetchCopyBack): the name of a program that exchanges names, which moved the copy
// there, gets what its exchange would have given it. When a rename or a removal of another
// program's took the copy, an older version that came back goes too, as that rename or removal
// would have removed it; when the copy never held the name, what came back is the entry that took
// the name, and it stays. Returns the name a version was kept at, if any.
std::string GiveNameBack(int folder, const std::string& copyName, const std::string& name,
                         FileKey wanted, FileKey atName, const Copy& copy) {
    for (int round = 0; round < kSettleRounds; ++round) {
        PauseBeforeRound(round);
        RunCommitStep(CommitStep::BeforeGivingBack);
        if (const int err = ExchangeNames(folder, copyName, name); err != 0) {
            if (err != ENOENT || !LookAt(folder, copyName)) {
                break;
            }
            // The name was removed meanwhile: the version takes it, unless another came first.
            const int taken = RenameToFreeName(folder, copyName, name);
            if (taken == 0) {
                return FetchCopyBack(folder, copyName, copy);
            }
            if (taken != EEXIST) {
                break;
            }
            continue;
        }
        const auto back = LookAt(folder, copyName);
        if (!back) {
            return {}; // removed at once by someone else: nothing left to settle
        }
        const FileKey came = KeyFrom(*back);
        if (came == copy.key) {
            RemoveIfStill(folder, copyName, came);
            return {};
        }
        if (came == atName) {
            // Once the copy held the name, what came back is an older version, which goes with the
            // copy when a rename or a removal of another program's takes the copy.
            return FetchCopyBack(folder, copyName, copy,
                                 copy.tookName ? std::optional<FileKey>(came) : std::nullopt);
        }
        atName = wanted;
        wanted = came;
    }
    return KeepAside(folder, copyName);
}

// The copy holds the file's name. When it replaced the version expected (a regular file), that
// version goes and the copy stays; otherwise another program's entry held the name by the time of
// the exchange, and it gets the name back.
ExchangeCommitResult CopyHoldsName(int folder, const std::string& copyName, const std::string& name,
                                   const struct stat& left, const Copy& copy,
                                   const FileIdentity* expected) {
    using Outcome = ExchangeCommitResult::Outcome;
    if (S_ISREG(left.st_mode) && (expected == nullptr || IdentityFrom(left) == *expected)) {
        RemoveIfStill(folder, copyName, KeyFrom(left));
        return {Outcome::Replaced, 0, {}};
    }
    return {Outcome::Changed, 0,
            GiveNameBack(folder, copyName, name, KeyFrom(left), copy.key, copy)};
}

// A regular file that is not the copy holds the file's name: another program's newer version,
// which keeps the name. A rename of that program's replaced the copy there, or a program that
// exchanges names moved the copy to a name of its own: that name gets what the copy replaced, as
// that program's exchange would have left it, and the copy goes. When that program removed its
// name meanwhile, what the copy replaced goes with it.
ExchangeCommitResult NewerVersionHoldsName(int folder, const std::string& copyName,
                                           const struct stat& left, const Copy& copy) {
    return {ExchangeCommitResult::Outcome::Changed, 0,
            FetchCopyBack(folder, copyName, copy, KeyFrom(left))};
}

// Looks at both names after the exchange: who holds the file's name, and where the copy lies,
// decide what becomes of each.
ExchangeCommitResult Settle(int folder, const std::string& copyName, const std::string& name,
                            Copy copy, const FileIdentity* expected) {
    using Outcome = ExchangeCommitResult::Outcome;
    const auto left = LookAt(folder, copyName); // what the name held
    if (!left) {
        return {Outcome::Changed, 0, {}}; // taken away at once by someone else
    }
    copy.tookName = EntryIsFile(folder, name, copy.key);
    if (copy.tookName) {
        return CopyHoldsName(folder, copyName, name, *left, copy, expected);
    }
    if (KeyFrom(*left) == copy.key) {
        // The names were exchanged back: the name holds what it held, the copy goes.
        RemoveIfStill(folder, copyName, copy.key);
        return {Outcome::Changed, 0, {}};
    }
    const auto atName = LookAt(folder, name);
    if (atName && S_ISREG(atName->st_mode)) {
        return NewerVersionHoldsName(folder, copyName, *left, copy);
    }
    // Something that is not a file (a FIFO, a link), or nothing, took the name: the name gets back
    // what it held.
    return {Outcome::Changed, 0,
            GiveNameBack(folder, copyName, name, KeyFrom(*left),
                         atName ? KeyFrom(*atName) : FileKey{}, copy)};
}

} // namespace

void RunCommitStep(CommitStep step) {
    if (g_stepHook) {
        g_stepHook(step);
    }
}

void SetCommitStepHook(std::function<void(CommitStep)> hook) {
    g_stepHook = std::move(hook);
}

void SetRenameRefusal(std::optional<RenameRefusal> refusal) {
    g_refusal = refusal;
}

bool RenameFlagsRefused(int err) {
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == EPERM;
}

int RenameInFolder(int folder, const std::string& from, const std::string& to, unsigned flags) {
    if (Refused(folder, from, to, flags)) {
        return g_refusal->error;
    }
    return ::renameat2(folder, from.c_str(), folder, to.c_str(), flags) == 0 ? 0 : errno;
}

int RenameToFreeName(int folder, const std::string& from, const std::string& to) {
    const int err = RenameInFolder(folder, from, to, RENAME_NOREPLACE);
    if (!RenameFlagsRefused(err)) {
        return err;
    }
    // Without RENAME_NOREPLACE a name taken between this look and the rename is replaced.
    if (LookAt(folder, to)) {
        return EEXIST;
    }
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

ExchangeCommitResult CommitByExchange(int folder, const std::string& copyName,
                                      const std::string& name, int copyFd,
                                      const FileIdentity* expected) {
    using Outcome = ExchangeCommitResult::Outcome;
    struct stat own {};
    if (::fstat(copyFd, &own) != 0) {
        return {Outcome::Failed, errno, {}};
    }
    const FileKey ours = KeyFrom(own);
    // An entry another program put at the copy's name never takes the file's name.
    if (!EntryIsFile(folder, copyName, ours)) {
        return {Outcome::Changed, 0, {}};
    }
    RunCommitStep(CommitStep::BeforeTakingName);
    for (int attempt = 1;; ++attempt) {
        const int err = ExchangeNames(folder, copyName, name);
        if (err == 0) {
            break;
        }
        if (RenameFlagsRefused(err)) {
            return {Outcome::Unsupported, 0, {}};
        }
        if (err != ENOENT) {
            return {Outcome::Failed, err, {}};
        }
        if (expected != nullptr) {
            return {Outcome::Changed, 0, {}}; // the file is gone: nothing takes its name
        }
        // A new file: the copy takes the free name, unless another program's file came first.
        const int taken = RenameToFreeName(folder, copyName, name);
        if (taken == 0) {
            return {EntryIsFile(folder, name, ours) ? Outcome::Replaced : Outcome::Changed, 0, {}};
        }
        if (taken != EEXIST || attempt >= 3) {
            return {Outcome::Failed, taken, {}};
        }
    }
    RunCommitStep(CommitStep::AfterTakingName);
    return Settle(folder, copyName, name, Copy{ours, copyFd, false}, expected);
}

} // namespace platform::fs
