// How long one tick of the main window's link timer keeps the loop from running, for the
// sources it may meet: none running, one that answers, and one that takes the connection but
// never answers (a relay that hangs, or a stopped one). The timer re-opens the link on every
// tick while it is not open, so this is the time the window cannot repaint per tick.
//
// Goal: every tick well under 5 ms, whatever the source does.
#include "bench/BenchRun.h"
#include "platform/App.h"
#include "platform/UniqueFd.h"
#include "platform/dde/LinkChannel.h"
#include "platform/dde/LinkFolder.h"
#include "platform/dde/LinkSource.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/TextBox.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

class Window : public platform::Form {
public:
    Window() : Form("orvaneFrm") {
        lyricLink.LinkTopic = "Quarnel|orvaneLinkfrm";
        lyricLink.LinkItem = "lyricUrl";
    }
    platform::TextBox lyricLink{*this, "lyricLink"};
};

class Relay : public platform::Form {
public:
    Relay() : Form("orvaneLinkFrm") { lyricUrl.SetText("k3x -find"); }
    platform::TextBox lyricUrl{*this, "lyricUrl"};
};

struct Figures {
    int ticks = 0;
    double longestMs = 0;
    double meanMs = 0;
};

// Runs the timer's tick (open the link when it is not open, then one turn of the loop) for
// the given wall time, or at most maxTicks times.
Figures Ticks(Window& window, int wallMs, int maxTicks) {
    Figures f;
    double total = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(wallMs);
    while (Clock::now() < end && f.ticks < maxTicks) {
        const auto start = Clock::now();
        if (window.lyricLink.LinkMode() == 0) {
            platform::TryStep([&] { window.lyricLink.SetLinkMode(1); });
        }
        platform::Loop().RunPollers();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        f.longestMs = std::max(f.longestMs, ms);
        total += ms;
        ++f.ticks;
        ::usleep(10000); // the timer's 10 ms
    }
    f.meanMs = f.ticks > 0 ? total / f.ticks : 0;
    return f;
}

void Print(const char* what, const Figures& f) {
    std::printf("%-44s %5d ticks   longest %9.3f ms   mean %9.3f ms\n", what, f.ticks, f.longestMs,
                f.meanMs);
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int wallMs = smoke ? 300 : 3000;

    const std::filesystem::path temp = bench::MakeTempFolder("orvane-bench");
    if (temp.empty()) {
        return 1;
    }
    const auto folder = temp / "links";
    platform::dde::SetLinkFolder(folder);
    platform::dde::MakePrivateFolder(folder);
    platform::dde::InstallLinkChannel();
    platform::SetEndHandler([] {});

    {
        Window window;
        Print("no source running", Ticks(window, wallMs, 1000));
    }
    {
        Relay relay;
        platform::dde::LinkSource source(relay, "Quarnel", "orvaneLinkfrm");
        Window window;
        Print("a source that answers", Ticks(window, wallMs, 1000));
    }
    {
        // Listens, so connections are taken, but never answers.
        const auto path = platform::dde::SocketPath("Quarnel", "orvaneLinkfrm");
        const platform::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd.Get(), 64) != 0) {
            std::perror("listen");
            return 1;
        }
        Window window;
        Print("a source that never answers", Ticks(window, wallMs, 1000));
    }
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
    return 0;
}
