#pragma once
// Another program that holds a write lease on a file and never answers the break notice: a
// child process opens the file read-write, takes the lease (F_SETLEASE F_WRLCK) with SIGIO
// ignored, and stays until it is killed. Meanwhile an open of the file by anyone else waits for
// the lease (up to the system's lease-break time) or, when it may not block, fails with
// EWOULDBLOCK.
//
// The child dies with the thread that starts it (so a killed test leaves no holder behind) and
// keeps none of the test's descriptors: its standard input, output and error are /dev/null, so
// a reader of the test's output sees its end when the test ends.
//
// A write lease is only granted while no other descriptor of the file is open anywhere: the
// test holds none when it starts the holder (DescriptorsOf tells).
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testsupport {

class LeaseHolder {
public:
    // Starts the child and returns once it holds the lease or has given up.
    explicit LeaseHolder(const std::filesystem::path& file);
    // Kills and reaps the child.
    ~LeaseHolder();
    LeaseHolder(const LeaseHolder&) = delete;
    LeaseHolder& operator=(const LeaseHolder&) = delete;

    bool Held() const { return held_; }
    // Why the lease is not held ("" when it is); errno of the refused step, 0 when none.
    const std::string& Refusal() const { return refusal_; }
    int RefusalErrno() const { return refusalErrno_; }
    // True when the system grants leases at all (/proc/sys/fs/leases-enable).
    static bool LeasesEnabled();

    // Ends the lease: kills the child (safe from another thread while the child is unreaped).
    void Kill() const;
    // Kills and reaps the child; nothing when already done.
    void End();

private:
    pid_t pid_ = -1;
    bool held_ = false;
    std::string refusal_;
    int refusalErrno_ = 0;
};

// How many descriptors of this process are open on the file at path (by device and inode).
int DescriptorsOf(const std::filesystem::path& path);

} // namespace testsupport
