// What an idle Orvane costs: the real program (its main window open, no relay running, no
// one touching it) is left alone for 10 s (1 s with --smoke) and its CPU time and wake-ups
// per second are measured from /proc. It runs with a throw-away installation in a folder of
// its own (configuration, registry store, desktop folders, runtime folder with the lock and
// the link folder); its lyrics service and maker site addresses lead nowhere. The window
// system is the one QT_QPA_PLATFORM names (offscreen when unset and no display is set), so
// the same bench measures under Xvfb: xvfb-run -a build/bench/bench_idle.
//
// Goal: under 0.05 CPU s per 10 s idle.
#include "bench/BenchRun.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The orvane program: $ORVANE_BIN_DIR/bin/orvane, else bin/orvane beside this bench's folder.
fs::path ProgramPath() {
    if (const char* dir = std::getenv("ORVANE_BIN_DIR"); dir != nullptr && *dir) {
        return fs::path(dir) / "bin" / "orvane";
    }
    std::error_code ec;
    const auto self = fs::read_symlink("/proc/self/exe", ec);
    return self.parent_path().parent_path() / "bin" / "orvane";
}

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A copy of the program with its configuration beside it (the program reads orvane.conf
// from its own folder) and its relay and pictures, as an installation holds them.
bool Install(const fs::path& program, const fs::path& folder) {
    const auto dir = folder / "program";
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (const auto& entry : fs::directory_iterator(program.parent_path(), ec)) {
        const auto name = entry.path().filename().string();
        if (name == "orvane" || name == "quarnel" || entry.path().extension() == ".png") {
            fs::copy_file(entry.path(), dir / name, fs::copy_options::overwrite_existing, ec);
        }
    }
    fs::create_directories(folder / "c", ec);
    WriteText(dir / "orvane.conf", "LyricsServiceAddress=http://127.0.0.1:9\n"
                                   "MakerSiteAddress=http://127.0.0.1:9\n"
                                   "LyricsServiceAccessCode=IdleBench\n"
                                   "AnsiCodePage=WINDOWS-1252\n"
                                   "Drives=c:=" +
                                       (folder / "c").string() +
                                       "\nRegistry=" + (folder / "registry").string() + "\n");
    WriteText(folder / "script", ""); // every box answered at once with its default
    fs::create_directories(folder / "runtime", ec);
    fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace, ec);
    return fs::exists(dir / "orvane");
}

pid_t Start(const fs::path& folder, const std::string& platform) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "ORVANE_", 7) != 0 && std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0) {
            env.emplace_back(*e);
        }
    }
    const auto f = folder.string();
    for (const std::string& kv :
         {"XDG_RUNTIME_DIR=" + f + "/runtime", "XDG_CONFIG_HOME=" + f + "/config",
          "XDG_DATA_HOME=" + f + "/data", "ORVANE_DialogScript=" + f + "/script",
          "ORVANE_DialogLog=" + f + "/dialogs.log", "QT_QPA_PLATFORM=" + platform}) {
        env.push_back(kv);
    }
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const std::string program = (folder / "program" / "orvane").string();
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen((folder / "program.log").c_str(), "w", stderr);
        ::execve(program.c_str(), argv, envp.data());
        ::_exit(127);
    }
    return pid;
}

struct Sample {
    long long cpuNs = 0;       // run time of all the program's threads
    long long wakeUps = 0;     // voluntary context switches of all its threads
    long long mainWakeUps = 0; // of its main thread (the one running the message loop)
};

Sample Take(pid_t pid) {
    Sample s;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
        std::ifstream sched(task.path() / "schedstat");
        long long ns = 0;
        sched >> ns;
        s.cpuNs += ns;
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
                const long long n = std::atoll(line.c_str() + 24);
                s.wakeUps += n;
                if (task.path().filename() == std::to_string(pid)) {
                    s.mainWakeUps = n;
                }
            }
        }
    }
    return s;
}

bool Running(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == 0;
}

void Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100 && Running(pid); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (Running(pid)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int measureS = smoke ? 1 : 10;
    const auto program = ProgramPath();
    if (!fs::exists(program)) {
        std::printf("bench_idle: skipped, %s is not built\n", program.c_str());
        return 0;
    }
    const char* qpa = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = qpa != nullptr && *qpa              ? qpa
                                 : std::getenv("DISPLAY") != nullptr ? "xcb"
                                                                     : "offscreen";
    const auto folder = bench::MakeTempFolder("orvane-idle");
    if (folder.empty() || !Install(program, folder)) {
        std::printf("bench_idle: cannot install the program in a folder of its own\n");
        return 1;
    }
    const pid_t pid = Start(folder, platform);

    // Idle means the main window is open and the relay it starts at its load has ended: the
    // relay makes the link folder, and removes its socket when it ends.
    const auto links = folder / "runtime" / "orvane-dde";
    const auto warmUpEnd = Clock::now() + std::chrono::seconds(smoke ? 2 : 30);
    bool mainWindow = false;
    while (Clock::now() < warmUpEnd && Running(pid)) {
        std::error_code ec;
        if (fs::exists(links, ec) && fs::is_empty(links, ec)) {
            mainWindow = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1)); // its start-up work done
    int code = 0;
    if (!Running(pid)) {
        std::printf("bench_idle: the program ended at start (see %s)\n",
                    (folder / "program.log").c_str());
        code = 1;
    } else {
        const Sample before = Take(pid);
        const auto from = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(measureS));
        const Sample after = Take(pid);
        const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        const double cpu = static_cast<double>(after.cpuNs - before.cpuNs) / 1e9;
        std::printf("idle orvane (%s, %s): %.1f s measured\n", platform.c_str(),
                    mainWindow ? "main window open" : "start-up window only", seconds);
        std::printf("  CPU time:           %.4f s (%.4f s per 10 s)\n", cpu, cpu * 10.0 / seconds);
        std::printf("  wake-ups per second: %.1f (message loop thread %.1f)\n",
                    static_cast<double>(after.wakeUps - before.wakeUps) / seconds,
                    static_cast<double>(after.mainWakeUps - before.mainWakeUps) / seconds);
        std::printf("  goal: under 0.05 CPU s per 10 s (%s)\n", smoke ? "judged on the full run"
                                                                : cpu * 10.0 / seconds < 0.05
                                                                    ? "met"
                                                                    : "NOT met");
    }
    Stop(pid);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return code;
}
