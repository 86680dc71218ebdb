/*
 * Mounts one folder onto another with bindfs, run in the foreground by a forked child, after
 * moving this process into a mount namespace of its own. The constructor checks /dev/fuse and the
 * bindfs binary and enters the namespace. It then forks and polls statfs on the target until it
 * reports FUSE, the child exits, or ten seconds pass. Each failure leaves its reason in refusal_.
 * The destructor detaches the mount, stops the child and reaps it.
 */
#include "support/BindfsMount.h"

#include "support/MountNamespace.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {
namespace {

// The statfs f_type that IsFuse compares with to tell the mount has come up.
constexpr long kFuseMagic = 0x65735546;
constexpr const char* kBindfs = "/usr/bin/bindfs";
// Only a broken mount takes this long to come up.
constexpr auto kMountWait = std::chrono::seconds(10);

// A failing statfs also counts as not mounted.
bool IsFuse(const std::filesystem::path& folder) {
    struct statfs st {};
    return ::statfs(folder.c_str(), &st) == 0 && st.f_type == kFuseMagic;
}

// Must run straight after the failing call, before anything else can change errno.
std::string Why(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

BindfsMount::BindfsMount(const std::filesystem::path& from, const std::filesystem::path& to)
    : to_(to) {
    if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        refusal_ = Why("/dev/fuse");
        return;
    }
    if (::access(kBindfs, X_OK) != 0) {
        refusal_ = Why(kBindfs);
        return;
    }
    refusal_ = EnterOwnMountNamespace();
    if (!refusal_.empty()) {
        return;
    }
    // Taken before fork so the child can tell whether this process already ended before its death
    // signal was set.
    const pid_t parent = ::getpid();
    daemon_ = ::fork();
    if (daemon_ < 0) {
        refusal_ = Why("fork");
        return;
    }
    if (daemon_ == 0) {
        // The file system ends with the process that mounted it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent gone before prctl took effect would never send the signal, so the child leaves
        // without mounting.
        if (::getppid() != parent) {
            ::_exit(1);
        }
        ::execl(kBindfs, "bindfs", "-f", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + kMountWait;
    while (!IsFuse(to_)) {
        int status = 0;
        // A child that exited is reaped here, and daemon_ = -1 keeps the destructor from killing
        // or waiting on it. status is the raw wait status.
        if (::waitpid(daemon_, &status, WNOHANG) == daemon_) {
            daemon_ = -1;
            refusal_ = "bindfs could not mount (status " + std::to_string(status) + ")";
            return;
        }
        // On timeout daemon_ stays set, so the destructor still unmounts and kills the child.
        if (std::chrono::steady_clock::now() >= deadline) {
            refusal_ = "bindfs did not mount in time";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

BindfsMount::~BindfsMount() {
    // daemon_ is -1 after any failure before fork and after a reaped exit. The child itself never
    // gets here because it leaves through _exit.
    if (daemon_ > 0) {
        ::umount2(to_.c_str(), MNT_DETACH);
        ::kill(daemon_, SIGTERM);
        // Retries only when interrupted by a signal; any other failure ends the wait.
        while (::waitpid(daemon_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

} // namespace testsupport
