#include "platform/fs/ExchangeCommit.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <optional>
#include <random>
#include <stdio.h>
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
// Exchanges made at once; later ones wait a moment of random length first, so that a program
// whose renames take turns with these exchanges in the folder's lock falls out of step.
constexpr int kPromptRounds = 4;
constexpr int kMaxPauseMicroseconds = 200;

void PauseBeforeRound(int round) {
    if (round < kPromptRounds) {
        return;
    }
    static thread_local std::minstd_rand random(static_cast<std::minstd_rand::result_type>(
        std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<int> pause(0, kMaxPauseMicroseconds);
    std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
}
// Names tried for a version kept aside.
constexpr int kKeptNames = 999;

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

// The name's owner at the copy's name, what the name holds (atName) expected back there: the
// exchange goes on until the copy's name gets back just what the name held, so that nothing
// arrived at the name since the exchange before. An entry that did arrive is newer than all
// before it and gets the name in the next exchange; the older one it would have replaced comes
// back to the copy's name, and is removed once settled. removable: atName may be removed once
// it is back (the copy itself, or an older version). Returns the name a version was kept at.
std::string GiveNameBack(int folder, const std::string& copyName, const std::string& name,
                         FileKey wanted, FileKey atName, bool removable) {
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
                return {};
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
        if (KeyFrom(*back) == atName) {
            if (removable) {
                RemoveIfStill(folder, copyName, atName);
            }
            return {};
        }
        // It arrived at the name after the last exchange: newer than what the name holds now.
        atName = wanted;
        wanted = KeyFrom(*back);
        removable = true;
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
    const bool named = EntryIsFile(folder, name, ours);
    if (named && S_ISREG(left->st_mode) &&
        (expected == nullptr || IdentityFrom(*left) == *expected)) {
        RemoveIfStill(folder, copyName, KeyFrom(*left));
        return {Outcome::Replaced, 0, {}};
    }
    if (named) {
        // Another program's version held the name: it gets the name back.
        return {Outcome::Changed, 0,
                GiveNameBack(folder, copyName, name, KeyFrom(*left), ours, true)};
    }
    // The copy does not hold the name. When a rename of another program's replaced it there, the
    // copy is gone, the name holds a regular file, and what the copy replaced is older than that.
    struct stat now {};
    const bool copyGone = ::fstat(copyFd, &now) == 0 && now.st_nlink == 0;
    const auto atName = LookAt(folder, name);
    if (copyGone && atName && S_ISREG(atName->st_mode)) {
        RemoveIfStill(folder, copyName, KeyFrom(*left));
        return {Outcome::Changed, 0, {}};
    }
    // Something that was not the copy took the name: the name gets back what it held.
    return {Outcome::Changed, 0,
            GiveNameBack(folder, copyName, name, KeyFrom(*left),
                         atName ? KeyFrom(*atName) : FileKey{}, false)};
}

} // namespace platform::fs
