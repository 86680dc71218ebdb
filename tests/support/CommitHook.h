#pragma once
// The moment a replacement's complete copy takes the file's name, for tests: another program's
// rename landing then, and file systems that cannot exchange two names.
#include "platform/fs/FileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <utility>

namespace testsupport {

// While it lives, hook runs in every commit over a known version, at the last moment before
// the copy takes the name.
class ScopedCommitHook {
public:
    explicit ScopedCommitHook(std::function<void()> hook) {
        platform::fs::SetBeforeCommitHook(std::move(hook));
    }
    ~ScopedCommitHook() { platform::fs::SetBeforeCommitHook(nullptr); }
    ScopedCommitHook(const ScopedCommitHook&) = delete;
    ScopedCommitHook& operator=(const ScopedCommitHook&) = delete;
};

// While it lives, hook runs at each step of every commit (platform/fs/ExchangeCommit.h).
class ScopedCommitStepHook {
public:
    explicit ScopedCommitStepHook(std::function<void(platform::fs::CommitStep)> hook) {
        platform::fs::SetCommitStepHook(std::move(hook));
    }
    ~ScopedCommitStepHook() { platform::fs::SetCommitStepHook(nullptr); }
    ScopedCommitStepHook(const ScopedCommitStepHook&) = delete;
    ScopedCommitStepHook& operator=(const ScopedCommitStepHook&) = delete;
};

// While it lives, renameat2's flags are refused as refusal says (platform/fs/ExchangeCommit.h).
class ScopedRenameRefusal {
public:
    explicit ScopedRenameRefusal(std::optional<platform::fs::RenameRefusal> refusal) {
        platform::fs::SetRenameRefusal(refusal);
    }
    ~ScopedRenameRefusal() { platform::fs::SetRenameRefusal(std::nullopt); }
    ScopedRenameRefusal(const ScopedRenameRefusal&) = delete;
    ScopedRenameRefusal& operator=(const ScopedRenameRefusal&) = delete;
};

// While it lives (and refused), the file system cannot exchange two names: every exchange fails
// with EINVAL.
class ScopedExchangeRefused : public ScopedRenameRefusal {
public:
    explicit ScopedExchangeRefused(bool refused)
        : ScopedRenameRefusal(
              refused ? std::optional<platform::fs::RenameRefusal>({RENAME_EXCHANGE, EINVAL, false})
                      : std::nullopt) {}
};

} // namespace testsupport
