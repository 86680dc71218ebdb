// The link channel between two processes: a forked child runs the source, or plays a peer
// of another user (when the tests run as root).
#include "DdeTestSupport.h"

#include "platform/App.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace ddetest;
using platform::dde::EncodeFrame;
using platform::dde::LinkSource;
using platform::dde::MessageType;

namespace {

constexpr uid_t kNobody = 65534;

// Runs body in a forked child, which never returns into the test runner.
pid_t ForkChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        ::_exit(code);
    }
    return pid;
}

// The child's exit code; -1 when it had to be killed after the time-out.
int WaitExit(pid_t pid, int timeoutMs, const std::function<void()>& pump = nullptr) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (pump) {
            pump();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

// A pipe on which a child says it is ready.
struct ReadySignal {
    ReadySignal() {
        int fds[2] = {-1, -1};
        (void)::pipe(fds);
        readEnd.Reset(fds[0]);
        writeEnd.Reset(fds[1]);
    }
    void Send() const { (void)::write(writeEnd.Get(), "r", 1); }
    bool Wait(int timeoutMs) const {
        pollfd p{readEnd.Get(), POLLIN, 0};
        char c = 0;
        return ::poll(&p, 1, timeoutMs) == 1 && ::read(readEnd.Get(), &c, 1) == 1;
    }
    platform::UniqueFd readEnd;
    platform::UniqueFd writeEnd;
};

bool BecomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// A child process serving a relay form until it is poked "kill" (then it exits at once,
// without closing anything itself) or twice the hang time passes.
pid_t StartChildRelay(const ReadySignal& ready) {
    return ForkChild([&ready] {
        RelayForm relay;
        relay.lyricUrl.SetText("k3x -find");
        relay.onChange = [&relay](const std::string& text) {
            if (text == "kill") {
                ::_exit(0);
            }
            if (text == "next") {
                relay.lyricUrl.SetText("changed");
            }
        };
        LinkSource source(relay, "Quarnel", "orvaneLinkFrm");
        ready.Send();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * kHangMs);
        while (std::chrono::steady_clock::now() < end) {
            source.Service();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 3;
    });
}

// A relay whose form is the program's global instance, as in the real program: "kill" puts
// a last text in and ends the program through End().
class GlobalRelayForm : public platform::Form {
public:
    GlobalRelayForm() : Form("orvaneLinkFrm") {
        lyricUrl.Change = [this] {
            if (lyricUrl.Text() == "kill") {
                lyricUrl.SetText("last words");
                platform::End();
            }
        };
    }
    platform::TextBox lyricUrl{*this, "lyricUrl"};
    LinkSource link{*this, "Quarnel", "orvaneLinkfrm"};
};

// A global destination in the same process, linked to that relay, still open at the end.
class GlobalMainForm : public MainForm {};

} // namespace

using DdeTwoProcessTest = DdeTest;

TEST_F(DdeTwoProcessTest, childSource_textAtOnceChangePokeAndEndOnKill) {
    ReadySignal ready;
    const pid_t child = StartChildRelay(ready);
    ASSERT_TRUE(ready.Wait(kHangMs));

    MainForm main;
    main.lyricLink.SetLinkMode(1);
    // Linked at once; the text of a source in another process comes on a later turn.
    EXPECT_EQ(main.lyricLink.LinkMode(), 1);
    EXPECT_TRUE(Pump([&] { return main.lyricLink.Text() == "k3x -find"; }));

    // A poke runs the child's Change handler, whose own change comes back.
    main.lyricLink.SetText("next");
    main.lyricLink.LinkPoke();
    EXPECT_TRUE(Pump([&] { return main.lyricLink.Text() == "changed"; }));

    // "kill" ends the child at once; the poke still succeeds and the link close is seen.
    main.lyricLink.SetText("kill");
    EXPECT_NO_THROW(main.lyricLink.LinkPoke());
    EXPECT_TRUE(Pump([&] { return main.lyricLink.LinkMode() == 0; }));
    EXPECT_EQ(main.closes, 1);
    EXPECT_EQ(WaitExit(child, kHangMs), 0);
}

TEST_F(DdeTwoProcessTest, childSourceKilled_linkClosesAndItsSocketIsTakenOver) {
    ReadySignal ready;
    const pid_t child = StartChildRelay(ready);
    ASSERT_TRUE(ready.Wait(kHangMs));
    MainForm main;
    main.lyricLink.SetLinkMode(1);
    ASSERT_TRUE(Pump([&] { return main.lyricLink.Text() == "k3x -find"; }));

    ::kill(child, SIGKILL);
    EXPECT_EQ(WaitExit(child, kHangMs), -1);
    EXPECT_TRUE(Pump([&] { return main.lyricLink.LinkMode() == 0; }));
    EXPECT_EQ(main.closes, 1);

    // The killed source left its socket file: nobody answers there, until a new source.
    EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 282);
    RelayForm relay;
    relay.lyricUrl.SetText("m7q -find");
    LinkSource source(relay, "Quarnel", "orvaneLinkfrm");
    main.lyricLink.SetLinkMode(1);
    EXPECT_EQ(main.lyricLink.Text(), "m7q -find");
}

TEST_F(DdeTwoProcessTest, peerOfAnotherUser_isRefusedBySource) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a peer as another user";
    }
    RelayForm relay;
    relay.lyricUrl.SetText("secret");
    LinkSource source(relay, "Quarnel", "orvaneLinkfrm");
    // Open the way to the socket, as a careless set-up would, so only the check stands.
    ::chmod(temp.Path().c_str(), 0711);
    ::chmod(linkFolder.c_str(), 0711);
    ::chmod(source.SocketPath().c_str(), 0666);

    const auto path = source.SocketPath();
    const pid_t child = ForkChild([&path] {
        if (!BecomeNobody()) {
            return 4;
        }
        const auto fd = RawConnect(path);
        if (!fd) {
            return 2;
        }
        RawSend(fd.Get(), EncodeFrame({MessageType::Advise, "lyricUrl", ""}));
        RawSend(fd.Get(), EncodeFrame({MessageType::Poke, "lyricUrl", "kill"}));
        const auto outcome = ReadUntilClosed(fd.Get(), kHangMs);
        return !outcome.closed ? 3 : outcome.bytes.empty() ? 0 : 1;
    });
    EXPECT_EQ(WaitExit(child, kHangMs, [] { platform::Loop().Advance(1); }), 0);
    EXPECT_EQ(relay.lyricUrl.Text(), "secret");
    EXPECT_EQ(source.LinkCount(), 0u);
}

TEST_F(DdeTwoProcessTest, sourceOfAnotherUser_isRefusedByDestination) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a peer as another user";
    }
    const auto open = temp / "open";
    std::filesystem::create_directory(open);
    ::chmod(temp.Path().c_str(), 0711);
    ::chmod(open.c_str(), 0777);
    const auto foreign = open / "foreign.sock";

    ReadySignal ready;
    const pid_t child = ForkChild([&] {
        if (!BecomeNobody()) {
            return 4;
        }
        const auto listener = RawListen(foreign);
        ready.Send();
        for (;;) {
            const int c = ::accept(listener.Get(), nullptr, nullptr); // left open
            RawSend(c, EncodeFrame({MessageType::Data, "lyricUrl", "stolen"}));
        }
    });
    ASSERT_TRUE(ready.Wait(kHangMs));
    // The foreign socket reached through our own private folder.
    platform::dde::MakePrivateFolder(linkFolder);
    std::filesystem::create_symlink(foreign, linkFolder / "quarnel.orvanelinkfrm");

    MainForm main;
    EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 282);
    EXPECT_EQ(main.lyricLink.Text(), "");
    EXPECT_EQ(main.lyricLink.LinkMode(), 0);
    ::kill(child, SIGKILL);
    WaitExit(child, kHangMs);
}

TEST_F(DdeTwoProcessTest, childEndsThroughEnd_lastTextSentSocketRemovedNoCrash) {
    ReadySignal ready;
    std::fflush(nullptr); // the child's exit flushes its copies of the buffers
    const pid_t child = ForkChild([this, &ready] {
        Platform().EndExitsProcess();
        auto& relay = platform::FormInstance<GlobalRelayForm>::Get();
        relay.lyricUrl.SetText("bye");
        auto& own = platform::FormInstance<GlobalMainForm>::Get();
        own.lyricLink.SetLinkMode(1);
        ready.Send();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2 * kHangMs);
        while (std::chrono::steady_clock::now() < end) {
            platform::Loop().RunPollers();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 3;
    });
    ASSERT_TRUE(ready.Wait(kHangMs));
    MainForm main;
    main.lyricLink.SetLinkMode(1);
    EXPECT_TRUE(Pump([&] { return main.lyricLink.Text() == "bye"; }));
    main.lyricLink.SetText("kill");
    main.lyricLink.LinkPoke();
    EXPECT_TRUE(Pump([&] { return main.lyricLink.LinkMode() == 0; }));
    EXPECT_EQ(main.received.back(), "last words");
    EXPECT_EQ(WaitExit(child, kHangMs), 0); // exit status 0: no crash while statics die
    EXPECT_FALSE(std::filesystem::exists(linkFolder / "quarnel.orvanelinkfrm"));
}
