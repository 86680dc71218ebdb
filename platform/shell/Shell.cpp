#include "platform/shell/Shell.h"

#include "platform/UniqueFd.h"

#include "platform/registry/CommandLine.h"
#include "platform/registry/Registry.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

std::filesystem::path& LockFolderOverride() {
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path LockFolder() {
    if (!LockFolderOverride().empty()) {
        return LockFolderOverride();
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        return runtime;
    }
    return std::filesystem::temp_directory_path() / ("orvane-" + std::to_string(::getuid()));
}

// Starts a detached child (double fork), so no zombie is left and nothing waits for it.
bool SpawnDetached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        ::setsid();
        pid_t grandchild = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const int rc = program.find('/') == std::string::npos
                           ? posix_spawnp(&grandchild, program.c_str(), &actions, nullptr,
                                          argv.data(), environ)
                           : posix_spawn(&grandchild, program.c_str(), &actions, nullptr,
                                         argv.data(), environ);
        ::_exit(rc == 0 ? 0 : 127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

void ShellOpen(const std::string& address) {
    // A scheme registered in the registry store runs its own command, the address in place
    // of %1 as one argument; anything else goes to the desktop.
    const auto command = registry::SchemeCommand(registry::SchemeOf(address));
    if (!command.empty()) {
        auto args = registry::ExpandCommand(command, address);
        if (!args.empty()) {
            const std::string program = args.front();
            args.erase(args.begin());
            SpawnDetached(program, args);
            return;
        }
    }
    SpawnDetached("xdg-open", {address});
}

bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
    if (::access(program.c_str(), X_OK) != 0) {
        return false;
    }
    return SpawnDetached(program.string(), args);
}

void SetInstanceLockFolder(const std::filesystem::path& folder) {
    LockFolderOverride() = folder;
}

bool PreviousInstance(const std::string& programName) {
    // One answer per lock file: the lock, once taken, is held for the life of the process.
    static std::map<std::filesystem::path, bool> answered;
    const auto folder = LockFolder();
    const auto path = folder / (programName + ".lock");
    if (const auto it = answered.find(path); it != answered.end()) {
        return it->second;
    }
    ::mkdir(folder.c_str(), 0700);
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    const bool other = fd && ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!other) {
        // The descriptor stays open, and the lock held, for the life of the process.
        fd.Release();
    }
    answered[path] = other;
    return other;
}

} // namespace platform
