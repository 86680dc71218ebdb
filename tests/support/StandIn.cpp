#include "support/StandIn.h"

#include "platform/config/Config.h"
#include "support/TempDir.h"
#include "tools/standin/SlowBody.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {
namespace {

// How long the constructor waits for the port line before it stops the child and throws.
constexpr auto kStartTimeout = std::chrono::seconds(10);

} // namespace

std::filesystem::path StandIn::BinaryPath() {
    // An empty ORVANE_BIN_DIR counts as unset.
    if (const char* dir = std::getenv("ORVANE_BIN_DIR"); dir != nullptr && *dir != '\0') {
        return std::filesystem::path(dir) / "bin" / "orvane-standin";
    }
    // Run by hand: the test executables live in <build>/tests.
    std::error_code ec;
    // /proc/self/exe is <build>/tests/<test>, so two parent_path calls reach <build>; if the link
    // cannot be read, self is empty and the result is the relative path bin/orvane-standin.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "bin" / "orvane-standin";
}

StandIn::StandIn(const std::vector<std::string>& extraArgs) {
    const std::string program = BinaryPath().string();
    // Checked before fork, so a missing binary gets its own message instead of the generic start
    // failure after the child exits with 127.
    if (::access(program.c_str(), X_OK) != 0) {
        throw std::runtime_error("the stand-in service is not built: " + program);
    }
    std::vector<std::string> args = {program, "--port", "0", "--access-code", kAccessCode};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    // argv points into the strings of args, so args must stay unchanged until execv; both live to
    // the end of the constructor.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // The child inherits this descriptor through fork. MFD_CLOEXEC closes it in the exec'd
    // program, while the dup2 copy on standard output stays open.
    out_.Reset(::memfd_create("orvane-standin-out", MFD_CLOEXEC));
    if (!out_) {
        throw std::runtime_error("memfd_create failed");
    }
    // Taken before fork so the child can tell whether the test process already died before
    // PR_SET_PDEATHSIG took effect.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0) {
        out_.Reset();
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        // Child: dies with the test process, writes its output into the memory file.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent id other than parent means the test process exited before prctl ran, so the
        // death signal would never come and the child quits at once.
        if (::getppid() != parent || ::dup2(out_.Get(), STDOUT_FILENO) < 0) {
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    // Polls every 5 ms for a complete first line; a line still partly written is read again on the
    // next turn.
    while (port_ == 0) {
        const std::string out = Output();
        const auto eol = out.find('\n');
        if (eol != std::string::npos) {
            // A first line that is not "port N" with N > 0 ends the wait as a failure, with port_
            // reset to 0.
            if (std::sscanf(out.c_str(), "port %d", &port_) != 1 || port_ <= 0) {
                port_ = 0;
                break;
            }
            // The request log starts after the port line; for example "port 41234\n" gives eol 10
            // and logStart_ 11.
            logStart_ = eol + 1;
            break;
        }
        int status = 0;
        // The child has already exited and been reaped, for instance after a failed exec; pid_ =
        // -1 keeps Stop from signalling or waiting on that pid.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Stop must be called here because the destructor does not run when a constructor throws.
    if (port_ == 0) {
        Stop();
        throw std::runtime_error("the stand-in service did not start");
    }
}

StandIn::~StandIn() {
    Stop();
}

void StandIn::Stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        // Blocks until the child is reaped and retries only when a signal interrupts waitpid, so
        // no zombie is left.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    out_.Reset();
}

std::string StandIn::BaseAddress() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void StandIn::Configure() const {
    auto& config = platform::Config::Instance();
    config.Set(platform::keys::kLyricsServiceAddress, BaseAddress());
    config.Set(platform::keys::kMakerSiteAddress, BaseAddress());
    config.Set(platform::keys::kLyricsServiceAccessCode, kAccessCode);
}

// Uses pread with an explicit offset because the child's standard output shares this file's offset
// through fork and dup2. A plain read would move that offset, and the child's later writes would
// land in the wrong place. Each call returns all output so far.
std::string StandIn::Output() const {
    std::string text;
    char buffer[4096];
    off_t at = 0;
    while (true) {
        const ssize_t n = ::pread(out_.Get(), buffer, sizeof buffer, at);
        // EINTR retries the same offset; any other error or end of file stops the loop and returns
        // what was read.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
    return text;
}

std::vector<std::string> StandIn::RequestLog() const {
    const std::string out = Output();
    std::vector<std::string> lines;
    std::size_t at = logStart_;
    while (at < out.size()) {
        const auto eol = out.find('\n', at);
        if (eol == std::string::npos) {
            break; // a line still being written
        }
        lines.push_back(out.substr(at, eol - at));
        at = eol + 1;
    }
    return lines;
}

void StandIn::ClearLog() {
    const std::string out = Output();
    const auto eol = out.rfind('\n');
    // Skips everything up to the last newline, so a partly written final line stays and appears in
    // the next RequestLog. Without any newline, logStart_ is unchanged.
    logStart_ = eol == std::string::npos ? logStart_ : eol + 1;
}

std::string StandIn::SlowBodyText(int lines) {
    return standin::SlowBody(lines);
}

std::vector<std::string> StandInSongData(const std::filesystem::path& folder,
                                         const std::vector<StandInSong>& songs) {
    std::filesystem::create_directories(folder);
    for (const auto& s : songs) {
        // For example, id "a1" gives a1.song holding the two header lines, a blank line, then the
        // lyrics ending in a newline.
        WriteBytes(folder / (s.id + ".song"),
                   "Artist: " + s.artist + "\nTitle: " + s.title + "\n\n" + s.lyrics + "\n");
    }
    return {"--data", folder.string()};
}

} // namespace testsupport
