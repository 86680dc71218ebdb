#pragma once
// A small tmpfs mounted at a folder for one test, which the test fills and then makes read-only,
// as an iPod whose disk was mounted read-only. Mounting needs root (CAP_SYS_ADMIN); where the
// system refuses, Refusal() says why and the test skips.
//
// The mount is made in a mount namespace of the test's own (entered by the thread that mounts,
// at each mount, with nothing propagating back to the machine's: support/MountNamespace.h), so it
// goes with the test process however that ends: nothing stays mounted on the machine even when the
// test is killed. Only that thread, and the threads and processes it starts afterwards, see the
// mount: the test works in the thread that made it. The mount goes (detached) when the object does,
// whatever the test saw.
#include <cstddef>
#include <filesystem>
#include <string>

namespace testsupport {

class ScopedTmpfsMount {
public:
    // Mounts a tmpfs of bytes at folder (made when missing).
    ScopedTmpfsMount(const std::filesystem::path& folder, std::size_t bytes);
    ~ScopedTmpfsMount();
    ScopedTmpfsMount(const ScopedTmpfsMount&) = delete;
    ScopedTmpfsMount& operator=(const ScopedTmpfsMount&) = delete;

    bool Mounted() const { return mounted_; }
    // Why nothing is mounted ("" when it is).
    const std::string& Refusal() const { return refusal_; }
    // Remounts read-only; "" when done, else why not.
    std::string MakeReadOnly();
    // Unmounts (detached); nothing when already done.
    void Unmount() noexcept;

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string refusal_;
};

} // namespace testsupport
