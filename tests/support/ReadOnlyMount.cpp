/*
 * Mounts a tmpfs of the given size at a folder inside a mount namespace of the thread's own,
 * keeping the reason in refusal_ when any step fails. MakeReadOnly remounts it read-only and
 * Unmount detaches it; both act only while mounted_ is true.
 */
#include "support/ReadOnlyMount.h"

#include "support/MountNamespace.h"

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace testsupport {

ScopedTmpfsMount::ScopedTmpfsMount(const std::filesystem::path& folder, std::size_t bytes)
    : folder_(folder) {
    // Checking the effective uid first gives a non-root test a plain reason instead of a refused
    // unshare.
    if (::geteuid() != 0) {
        refusal_ = "mounting a tmpfs needs root";
        return;
    }
    refusal_ = EnterOwnMountNamespace();
    if (!refusal_.empty()) {
        return;
    }
    std::error_code ec;
    // A failure here is not reported on its own; the mount below then fails and says why.
    std::filesystem::create_directories(folder_, ec);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (::mount("none", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        refusal_ = std::string("mount(2) of a tmpfs refused: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

ScopedTmpfsMount::~ScopedTmpfsMount() {
    Unmount();
}

std::string ScopedTmpfsMount::MakeReadOnly() {
    if (!mounted_) {
        return refusal_;
    }
    if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        return std::string("remount read-only refused: ") + std::strerror(errno);
    }
    return "";
}

void ScopedTmpfsMount::Unmount() noexcept {
    if (mounted_) {
        ::umount2(folder_.c_str(), MNT_DETACH);
        mounted_ = false;
    }
}

} // namespace testsupport
