#include "support/Lease.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace testsupport {
namespace {

// What the child reports: the step that failed (0 when the lease is held) and its errno.
enum Step : int { kHeld = 0, kOpen = 1, kSignal = 2, kLease = 3, kStdio = 4, kClose = 5 };
struct Report {
    int step;
    int err;
};

// Only a broken child makes the parent wait this long for its report.
constexpr int kReportWaitMs = 10000;

// The child's descriptor of its report pipe: the first after standard input, output and error.
constexpr int kReportFd = 3;

// Points standard input, output and error at /dev/null; false (errno set) when it cannot.
bool QuietStdio() {
    const int null = ::open("/dev/null", O_RDWR | O_NOCTTY);
    if (null < 0) {
        return false;
    }
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::dup2(null, fd) < 0) {
            return false;
        }
    }
    if (null > STDERR_FILENO) {
        ::close(null);
    }
    return true;
}

// Closes every descriptor above kReportFd; maxFds: the parent's limit, for a kernel without
// close_range. False (errno set) when it cannot.
bool CloseOthers(long maxFds) {
    if (::close_range(kReportFd + 1, ~0U, 0) == 0) {
        return true;
    }
    if (errno != ENOSYS) {
        return false;
    }
    for (long fd = kReportFd + 1; fd < maxFds; ++fd) {
        ::close(static_cast<int>(fd));
    }
    return true;
}

// The child's whole life. It dies with the thread that forked it (the test's) and keeps none of
// the test's descriptors but its report pipe: a test process that is killed leaves no holder
// behind, and its output ends when it does.
[[noreturn]] void RunChild(const char* file, int out, pid_t parent, long maxFds) {
    // Between fork and exit only async-signal-safe calls.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) { // the parent died before prctl
        ::_exit(1);
    }
    if (::dup2(out, kReportFd) < 0) {
        ::_exit(1);
    }
    Report report{kHeld, 0};
    int fd = -1;
    if (!QuietStdio()) {
        report = {kStdio, errno};
    } else if (!CloseOthers(maxFds)) {
        report = {kClose, errno};
    } else if ((fd = ::open(file, O_RDWR | O_CLOEXEC | O_NOCTTY)) < 0) {
        report = {kOpen, errno};
    } else if (::signal(SIGIO, SIG_IGN) == SIG_ERR) { // the break notice would kill
        report = {kSignal, errno};
    } else if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
        report = {kLease, errno};
    }
    (void)!::write(kReportFd, &report, sizeof report);
    if (report.step != kHeld) {
        ::_exit(1);
    }
    for (;;) {
        ::pause();
    }
}

} // namespace

LeaseHolder::LeaseHolder(const std::filesystem::path& file) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        refusalErrno_ = errno;
        refusal_ = std::string("pipe: ") + std::strerror(refusalErrno_);
        return;
    }
    const std::string path = file.string();
    const pid_t parent = ::getpid();
    const long maxFds = ::sysconf(_SC_OPEN_MAX);
    pid_ = ::fork();
    if (pid_ == 0) {
        RunChild(path.c_str(), pipeFds[1], parent, maxFds);
    }
    ::close(pipeFds[1]);
    if (pid_ < 0) {
        refusalErrno_ = errno;
        refusal_ = std::string("fork: ") + std::strerror(refusalErrno_);
        ::close(pipeFds[0]);
        return;
    }
    Report report{-1, 0};
    pollfd p{pipeFds[0], POLLIN, 0};
    if (::poll(&p, 1, kReportWaitMs) == 1 &&
        ::read(pipeFds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report)) {
        held_ = report.step == kHeld;
    }
    ::close(pipeFds[0]);
    if (held_) {
        return;
    }
    refusalErrno_ = report.err;
    switch (report.step) {
    case kOpen:
        refusal_ = "the lease holder's open: ";
        break;
    case kSignal:
        refusal_ = "ignoring SIGIO: ";
        break;
    case kLease:
        refusal_ = "F_SETLEASE F_WRLCK: ";
        break;
    case kStdio:
        refusal_ = "the lease holder's /dev/null: ";
        break;
    case kClose:
        refusal_ = "the lease holder's close_range: ";
        break;
    default:
        refusal_ = "the lease holder sent no report";
        break;
    }
    if (report.err != 0) {
        refusal_ += std::strerror(report.err);
    }
    End();
}

LeaseHolder::~LeaseHolder() {
    End();
}

bool LeaseHolder::LeasesEnabled() {
    std::ifstream in("/proc/sys/fs/leases-enable");
    int enabled = 1; // without the setting, F_SETLEASE itself says
    in >> enabled;
    return enabled != 0;
}

void LeaseHolder::Kill() const {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
    }
}

void LeaseHolder::End() {
    if (pid_ <= 0) {
        return;
    }
    Kill();
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    held_ = false;
}

int DescriptorsOf(const std::filesystem::path& path) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) {
        return 0;
    }
    int count = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
         it.increment(ec)) {
        struct stat st {};
        if (::stat(it->path().c_str(), &st) == 0 && st.st_dev == file.st_dev &&
            st.st_ino == file.st_ino) {
            ++count;
        }
    }
    return count;
}

} // namespace testsupport
