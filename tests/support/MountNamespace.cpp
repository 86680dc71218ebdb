#include "support/MountNamespace.h"

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace testsupport {

std::string EnterOwnMountNamespace() {
    if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("a mount namespace of its own refused: ") + std::strerror(errno);
    }
    // Without this, a mount below a shared mount of the machine would still reach it.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("making the test's mounts private refused: ") + std::strerror(errno);
    }
    return "";
}

} // namespace testsupport
