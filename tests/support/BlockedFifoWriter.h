#pragma once
// A writer blocked in its open of a FIFO, the witness that nobody opened that FIFO for reading.
//
// A FIFO's open(O_WRONLY) returns only once someone opens the FIFO for reading, and a reader's
// open wakes the waiting writer before that open itself returns. So a writer that the kernel
// still shows asleep in its open, after some code has run, proves that the code never opened the
// FIFO for reading: no waiting, no sleep, nothing to miss. The kernel shows it through
// /proc/self/task/<tid>/{stat,syscall,wchan}; the FIFO is held from the start (O_PATH) and
// reached through /proc/self/fd, whatever becomes of its name.
#include "platform/UniqueFd.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {

// Why a BlockedFifoWriter cannot be used in this process (what of /proc is missing), "" when
// it can.
std::string WhyNoBlockedFifoWriter();

class BlockedFifoWriter {
public:
    // Starts the thread whose open of the FIFO at fifo waits for a reader.
    explicit BlockedFifoWriter(const std::filesystem::path& fifo);
    // Release().
    ~BlockedFifoWriter();
    BlockedFifoWriter(const BlockedFifoWriter&) = delete;
    BlockedFifoWriter& operator=(const BlockedFifoWriter&) = delete;

    // Waits until the thread is asleep in its open, waiting for a reader. Bounded (seconds) only
    // against a thread that never gets there; false then.
    bool WaitUntilBlocked() const;
    // True while the thread is asleep in its open at this moment: once WaitUntilBlocked was
    // true, nobody has opened the FIFO for reading since. Checked at once, never waited for.
    bool StillBlocked() const;
    // What the kernel shows of the thread, for a failure's message.
    std::string Seen() const;
    // Opens the FIFO for reading (without blocking), which lets the writer's open return, and
    // joins the thread. True when the writer's open has returned (now or earlier).
    bool Release();

private:
    struct Shared {
        std::atomic<long> tid{0};
        std::atomic<bool> returned{false};
    };

    platform::UniqueFd held_; // the FIFO itself (O_PATH)
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::thread thread_;
};

} // namespace testsupport
