#include "support/BlockedFifoWriter.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace {

// Only a thread that never reaches its open waits this long.
constexpr std::chrono::seconds kBlockLimit{10};

std::string TaskFile(long tid, const char* name) {
    return "/proc/self/task/" + std::to_string(tid) + "/" + name;
}

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The state letter of /proc/.../stat ("S" asleep, "R" running or being woken), '?' unread.
char StateOf(long tid) {
    const std::string stat = FirstLine(TaskFile(tid, "stat"));
    const auto end = stat.rfind(')'); // the name in parentheses may hold anything
    return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

// The number of the system call the thread sleeps in, -1 when running or in none.
long SyscallOf(long tid) {
    std::istringstream in(FirstLine(TaskFile(tid, "syscall")));
    long number = -1;
    return in >> number ? number : -1;
}

bool IsOpen(long number) {
#ifdef SYS_open
    if (number == SYS_open) {
        return true;
    }
#endif
    return number == SYS_openat;
}

// The kernel function the thread sleeps in; "" where the kernel does not say ("0").
std::string WaitChannelOf(long tid) {
    const std::string wchan = FirstLine(TaskFile(tid, "wchan"));
    return wchan == "0" ? "" : wchan;
}

bool AsleepInFifoOpen(long tid) {
    if (tid == 0 || StateOf(tid) != 'S' || !IsOpen(SyscallOf(tid))) {
        return false;
    }
    // Where the kernel names the function, it is the FIFO's wait for a partner, not a lock
    // taken on the way there.
    const std::string wchan = WaitChannelOf(tid);
    return wchan.empty() || wchan == "wait_for_partner" || wchan == "fifo_open";
}

std::string HeldPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

} // namespace

std::string WhyNoBlockedFifoWriter() {
    const long tid = static_cast<long>(::syscall(SYS_gettid));
    for (const std::string& needed :
         {std::string("/proc/self/fd"), TaskFile(tid, "stat"), TaskFile(tid, "syscall")}) {
        if (::access(needed.c_str(), R_OK) != 0) {
            return "no " + needed + ": the FIFO's writer cannot be reached or watched in its open";
        }
    }
    return "";
}

BlockedFifoWriter::BlockedFifoWriter(const std::filesystem::path& fifo)
    : held_(::open(fifo.c_str(), O_PATH | O_CLOEXEC)) {
    thread_ = std::thread([shared = shared_, path = HeldPath(held_.Get())] {
        shared->tid = static_cast<long>(::syscall(SYS_gettid));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        shared->returned = true;
        if (fd >= 0) {
            ::close(fd);
        }
    });
}

BlockedFifoWriter::~BlockedFifoWriter() {
    Release();
}

bool BlockedFifoWriter::WaitUntilBlocked() const {
    const auto limit = std::chrono::steady_clock::now() + kBlockLimit;
    while (!shared_->returned && std::chrono::steady_clock::now() < limit) {
        if (AsleepInFifoOpen(shared_->tid)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool BlockedFifoWriter::StillBlocked() const {
    // A reader's open wakes the thread before it returns: from then on the thread is no longer
    // asleep there (being woken reads as running), and it never sleeps in this open again.
    return !shared_->returned && AsleepInFifoOpen(shared_->tid);
}

std::string BlockedFifoWriter::Seen() const {
    const long tid = shared_->tid;
    if (shared_->returned) {
        return "the writer's open returned";
    }
    if (tid == 0) {
        return "the writer has not started";
    }
    return std::string("state ") + StateOf(tid) + ", system call " +
           std::to_string(SyscallOf(tid)) + ", in \"" + WaitChannelOf(tid) + "\"";
}

bool BlockedFifoWriter::Release() {
    if (!thread_.joinable()) {
        return shared_->returned;
    }
    const platform::UniqueFd reader(
        ::open(HeldPath(held_.Get()).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!reader && !shared_->returned) {
        // Nothing can end its wait: it is left to the end of the process.
        thread_.detach();
        return false;
    }
    thread_.join();
    return shared_->returned;
}

} // namespace testsupport
