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
bool g_exchangeRefused = false;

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

// File systems that cannot exchange two names (FAT before Linux 6.0, some FUSE file systems).
bool ExchangeRefused(int err) {
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP;
}

// 0, or the error of the exchange.
int ExchangeNames(int folder, const std::string& a, const std::string& b) {
    if (g_exchangeRefused) {
        return EINVAL;
    }
    return ::renameat2(folder, a.c_str(), folder, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

// Moves what lies at name to a name of its own that no clean-up touches; that name, or "" when
// none could be taken.
std::string KeepAside(int folder, const std::string& name) {
    for (int i = 1; i <= kKeptNames; ++i) {
        const std::string kept = std::string(kKeptVersionPrefix) + std::to_string(i);
        if (::renameat2(folder, name.c_str(), folder, kept.c_str(), RENAME_NOREPLACE) == 0) {
            return kept;
        }
        if (errno != EEXIST) {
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
// back to the copy's name (what that name holds goes where the copy lay) and removed. Returns the
// name the entry at the copy's name was kept at, when the copy could not be fetched (it kept
// moving, or lies in another folder by now): a clean-up never removes that entry.
std::string FetchCopyBack(int folder, const std::string& copyName, const Copy& copy) {
    for (int round = 0; round < kFetchRounds; ++round) {
        if (EntryIsFile(folder, copyName, copy.key)) {
            RemoveIfStill(folder, copyName, copy.key);
            return {};
        }
        if (CopyReplaced(copy) || !LookAt(folder, copyName)) {
            return {}; // nothing of the copy's left to fetch, or nothing to put in its place
        }
        // A listing made while names change may miss one: the copy is looked for again.
        if (const auto where = NameOf(folder, copy.key)) {
            PauseBeforeRound(round);
            ExchangeNames(folder, copyName, *where); // checked in the next round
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
// Once settled: the copy, when it came back, is removed. An older version that came back is
// removed when a rename replaced the copy, as that program's rename would have removed it. When
// the copy still lies at another name, a program that exchanges names moved it there, or the copy
// never held the name: what came back is that program's entry, not an older version, and it
// takes the copy's place (FetchCopyBack). Returns the name a version was kept at, if any.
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
            if (::renameat2(folder, copyName.c_str(), folder, name.c_str(), RENAME_NOREPLACE) ==
                0) {
                return FetchCopyBack(folder, copyName, copy);
            }
            if (errno != EEXIST) {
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
            if (copy.tookName && CopyReplaced(copy)) {
                RemoveIfStill(folder, copyName, came);
                return {};
            }
            return FetchCopyBack(folder, copyName, copy);
        }
        atName = wanted;
        wanted = came;
    }
    return KeepAside(folder, copyName);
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

void SetRenameExchangeRefused(bool refused) {
    g_exchangeRefused = refused;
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
        if (ExchangeRefused(err)) {
            return {Outcome::Unsupported, 0, {}};
        }
        if (err != ENOENT) {
            return {Outcome::Failed, err, {}};
        }
        if (expected != nullptr) {
            return {Outcome::Changed, 0, {}}; // the file is gone: nothing takes its name
        }
        // A new file: the copy takes the free name, unless another program's file came first.
        if (::renameat2(folder, copyName.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
            return {EntryIsFile(folder, name, ours) ? Outcome::Replaced : Outcome::Changed, 0, {}};
        }
        if (errno != EEXIST || attempt >= 3) {
            return {Outcome::Failed, errno, {}};
        }
    }
    RunCommitStep(CommitStep::AfterTakingName);
    const auto left = LookAt(folder, copyName); // what the name held
    if (!left) {
        return {Outcome::Changed, 0, {}}; // taken away at once by someone else
    }
    const Copy copy{ours, copyFd, EntryIsFile(folder, name, ours)};
    if (copy.tookName && S_ISREG(left->st_mode) &&
        (expected == nullptr || IdentityFrom(*left) == *expected)) {
        RemoveIfStill(folder, copyName, KeyFrom(*left));
        return {Outcome::Replaced, 0, {}};
    }
    if (copy.tookName) {
        // Another program's version held the name: it gets the name back.
        return {Outcome::Changed, 0,
                GiveNameBack(folder, copyName, name, KeyFrom(*left), ours, copy)};
    }
    // The copy does not hold the name. When a rename of another program's replaced it there, the
    // copy is gone, the name holds a regular file, and what the copy replaced is older than that.
    const auto atName = LookAt(folder, name);
    if (CopyReplaced(copy) && atName && S_ISREG(atName->st_mode)) {
        RemoveIfStill(folder, copyName, KeyFrom(*left));
        return {Outcome::Changed, 0, {}};
    }
    // Something that was not the copy took the name: the name gets back what it held.
    return {Outcome::Changed, 0,
            GiveNameBack(folder, copyName, name, KeyFrom(*left),
                         atName ? KeyFrom(*atName) : FileKey{}, copy)};
}

} // namespace platform::fs
