/*
 * Keeps the program-wide state (title, folder override, end handler and end hooks) in
 * function-local statics, so each is built on first use whatever the order of static
 * initialization. TryStep and RunSteps turn a std::exception thrown by a step into a skipped step.
 */
#include "platform/App.h"

#include <cstdlib>
#include <exception>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {
std::string& Title() {
    static std::string title = "Orvane";
    return title;
}
std::filesystem::path& FolderOverride() {
    static std::filesystem::path folder;
    return folder;
}
std::function<void()>& EndHandler() {
    static std::function<void()> handler;
    return handler;
}
std::vector<std::function<void()>>& EndHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}
} // namespace

void SetProgramTitle(const std::string& title) {
    Title() = title;
}
const std::string& ProgramTitle() {
    return Title();
}

void SetProgramFolder(const std::filesystem::path& folder) {
    FolderOverride() = folder;
}

std::filesystem::path ProgramFolder() {
    // A set folder wins; otherwise it is the folder of the /proc/self/exe link, and if that link
    // can't be read, the current working directory.
    if (!FolderOverride().empty()) {
        return FolderOverride();
    }
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return std::filesystem::current_path(ec);
    }
    return exe.parent_path();
}

void SetEndHandler(std::function<void()> handler) {
    EndHandler() = std::move(handler);
}
void AtEnd(std::function<void()> hook) {
    EndHooks().push_back(std::move(hook));
}

// The handler runs first, then the hooks in the order they were added, then exit(0); a handler
// that throws leaves the hooks and the exit unrun.
void End() {
    if (EndHandler()) {
        EndHandler()();
    }
    for (auto& hook : EndHooks()) {
        hook();
    }
    std::exit(0);
}

bool TryStep(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void RunSteps(std::initializer_list<std::function<void()>> steps) {
    for (const auto& step : steps) {
        TryStep(step);
    }
}

} // namespace platform
