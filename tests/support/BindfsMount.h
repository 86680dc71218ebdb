#pragma once
// A FUSE file system without renameat2's flags over a folder: bindfs mounting one folder onto
// another, in a mount namespace of the process's own, so that nothing stays mounted on the
// machine when the process ends, however it ends. Needs root, /dev/fuse and bindfs; call it only
// in a child (support/InChild.h), whose mounts it changes for good.
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace testsupport {

class BindfsMount {
public:
    // Mounts from onto to (both folders); Refusal() says why when nothing is mounted.
    BindfsMount(const std::filesystem::path& from, const std::filesystem::path& to);
    ~BindfsMount();
    BindfsMount(const BindfsMount&) = delete;
    BindfsMount& operator=(const BindfsMount&) = delete;

    bool Mounted() const { return refusal_.empty(); }
    const std::string& Refusal() const { return refusal_; }

private:
    std::filesystem::path to_;
    pid_t daemon_ = -1;
    std::string refusal_;
};

} // namespace testsupport
