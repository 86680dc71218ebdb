// The link hand-over between the real quarnel program and a main window driven in this test.
#include "mainwindow/orvaneFrm.h"

#include "relay/orvaneLinkFrm.h"
#include "settings/settings.h"
#include "support/FormsTest.h"
#include "support/ScopedEnv.h"
#include "support/StandIn.h"

#include "platform/App.h"
#include "platform/UniqueFd.h"
#include "platform/config/Config.h"
#include "platform/dde/Frame.h"
#include "platform/dde/LinkFolder.h"
#include "platform/forms/EventLoop.h"
#include "platform/registry/Registry.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;
using mainwindow::orvaneFrm;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

class RelayTest : public testsupport::FormsTest {
protected:
    // The main window links to the relay through the channel, in the test's own folder.
    testsupport::ScopedPlatform::Options PlatformOptions() const override {
        return {.linkChannel = true};
    }
    void SetUp() override {
        FormsTest::SetUp();
        site = std::make_unique<testsupport::StandIn>();
        site->Configure();
        ClearDrives();
        MapDrive("c:", temp / "c");
        links = dde::LinkFolder();
        Config::Instance().Set("Registry", (temp / "registry").string());
    }
    void TearDown() override {
        for (const pid_t pid : relays) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        FormInstance<relay::orvaneLinkFrm>::Reset();
        relay::orvaneLinkFrm::SetCommandLine("");
        FormInstance<orvaneFrm>::Reset();
        FormInstance<settings::settings>::Reset();
        site.reset();
        FormsTest::TearDown();
    }

    static std::filesystem::path QuarnelPath() {
        const char* bin = std::getenv("ORVANE_BIN_DIR");
        return std::filesystem::path(bin != nullptr ? bin : ".") / "bin" / "quarnel";
    }

    // Starts the relay as the desktop would for a clicked link (no argument: as Orvane does).
    // Its message boxes are answered from the script (empty: at once, with their defaults).
    pid_t StartRelay(const std::vector<std::string>& args, const std::string& script = "") {
        const auto scriptFile = temp / ("script-" + std::to_string(started++));
        WriteBytes(scriptFile, script);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            env.emplace_back(*e);
        }
        const auto t = temp.Path().string();
        for (const std::string& kv :
             {"ORVANE_DialogScript=" + scriptFile.string(),
              "ORVANE_DialogLog=" + t + "/dialogs.log", "ORVANE_Registry=" + t + "/registry",
              "ORVANE_LinkFolder=" + links.string(), "XDG_DATA_HOME=" + t + "/xdg-data",
              "XDG_CONFIG_HOME=" + t + "/xdg-config", std::string("QT_QPA_PLATFORM=offscreen")}) {
            env.push_back(kv);
        }
        // The relay is a Qt program: without a runtime folder of the user's, Qt would make one
        // in /tmp that outlives the test.
        if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime == nullptr || !*runtime) {
            std::filesystem::create_directories(temp / "runtime");
            std::filesystem::permissions(temp / "runtime", std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
            env.push_back("XDG_RUNTIME_DIR=" + t + "/runtime");
        }
        const std::string program = QuarnelPath().string();
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execve(program.c_str(), argv.data(), envp.data());
            ::_exit(127);
        }
        relays.push_back(pid);
        return pid;
    }

    // Lets the program's loop run on real time until the condition holds (or the time is up).
    static bool Pump(int ms, const std::function<bool()>& until = {}) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            Loop().Advance(5);
            if (until && until()) {
                return true;
            }
            ::usleep(2000);
        }
        return false;
    }

    // True once the relay process has ended.
    bool Ended(pid_t pid) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            std::erase(relays, pid);
            return true;
        }
        return false;
    }

    std::size_t LyricsFetches(const std::string& hid) {
        std::size_t n = 0;
        for (const auto& line : site->RequestLog()) {
            n += line.find("/api_lyrics.php") != std::string::npos &&
                         line.find("hid=" + hid) != std::string::npos
                     ? 1u
                     : 0u;
        }
        return n;
    }

    // The script line that keeps the relay's notice open until the test releases it: the
    // relay offers its link only when its notice is closed, and ends 100 ms later, so a
    // window that links it first never depends on how fast this machine is.
    std::string HoldNotice(const std::string& name) const {
        return "OK until " + (temp / ("release-" + name)).string() + "\n";
    }
    void ReleaseNotice(const std::string& name) { WriteBytes(temp / ("release-" + name), ""); }

    std::unique_ptr<testsupport::StandIn> site;
    std::filesystem::path links;
    std::vector<pid_t> relays;
    std::size_t started = 0; // relays started by the test
    // The desktop registration of a relay run in this process stays in the test's folder.
    testsupport::ScopedEnv data{"XDG_DATA_HOME", (temp / "xdg-data").string()};
    testsupport::ScopedEnv config{"XDG_CONFIG_HOME", (temp / "xdg-config").string()};
};

// How long a test waits for what must happen before it counts as a hang. Waits return as
// soon as their condition holds, so this only bounds a failing run.
constexpr int kHangMs = 120000;

} // namespace

TEST_F(RelayTest, clickedLink_isFetchedOnceAndShown) {
    for (const std::string link :
         {"orvane:\\\\k3x -find", "orvane:\\\\k3x-find", "orvane:\\\\k3x%20-find"}) {
        SCOPED_TRACE(link);
        FormInstance<orvaneFrm>::Reset();
        site->ClearLog();
        auto& m = mainwindow::MainWindow();
        const std::string name = std::to_string(started);
        const pid_t relay = StartRelay({link}, HoldNotice(name));
        // The window links the relay while its notice is open; closing the notice offers it.
        ASSERT_TRUE(Pump(kHangMs, [&] { return m.lyricLink.LinkMode() == 1; }));
        ReleaseNotice(name);
        ASSERT_TRUE(
            Pump(kHangMs, [&] { return m.lyricLink.Text() == "k3x" && m.lyricsFrame.Visible(); }));
        Pump(500); // however many ticks pass, no second fetch
        EXPECT_EQ(LyricsFetches("k3x"), 1u);
        EXPECT_EQ(m.downloadStatus.Caption(), "Click the iPod to download these lyrics");
        EXPECT_EQ(m.songName.Text(), "Amazing Grace");
        EXPECT_TRUE(m.searchLbl.FontBold());
        EXPECT_TRUE(Pump(kHangMs, [&] { return Ended(relay); }));
    }
    const std::string shown = ReadBytes(temp / "dialogs.log");
    EXPECT_NE(shown.find("Quarnel\tYou have clicked a Orvane Featured Lyric link. Please note, "
                         "Orvane must be open for these links to work."),
              std::string::npos);
}

TEST_F(RelayTest, unknownIdOfferedBeforeWindowLinks_isFetchedOnceUnderItsMessage) {
    auto& m = mainwindow::MainWindow();
    Loop().Advance(50); // loaded; no relay runs yet
    // The relay runs in this process on the same clock: it offers its link as it loads (its
    // notice answered at once), before the window's link timer has ticked again. Its end
    // timer is held, so it stays for as long as the test looks.
    relay::orvaneLinkFrm::SetCommandLine("orvane:\\\\zz9 -find");
    auto& relay = FormInstance<relay::orvaneLinkFrm>::Get();
    relay.Timer1.SetEnabled(false);
    ASSERT_EQ(relay.lyricUrl.Text(), "zz9 -find");
    EXPECT_EQ(m.lyricLink.LinkMode(), 0);
    // Timers tick while the "Unable to obtain lyrics" box is open.
    dialogs.SetDefaultOpenFor(500);
    Loop().Advance(EventLoop::TimerFloorMs); // the relay's socket woke the link timer
    EXPECT_EQ(m.lyricLink.LinkMode(), 1);
    Loop().Advance(500); // however many ticks pass, no second fetch
    EXPECT_EQ(LyricsFetches("zz9"), 1u);
    EXPECT_EQ(dialogs.CountTitled("Unable to obtain lyrics"), 1u);
    ASSERT_EQ(dialogs.Count(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].text, relay::LinkNotice);
    EXPECT_EQ(m.lyricLink.Text(), "zz9");

    // The relay ends: the link closes, and the window waits for the next one.
    FormInstance<relay::orvaneLinkFrm>::Reset();
    Loop().Advance(100);
    EXPECT_EQ(m.lyricLink.LinkMode(), 0);
    EXPECT_EQ(LyricsFetches("zz9"), 1u);
}

TEST_F(RelayTest, noRelay_linkTimerRestsUntilOneStartsThenLinksOnNextTick) {
    auto& m = mainwindow::MainWindow();
    Loop().Advance(10 * EventLoop::TimerFloorMs);
    // Nothing to link: the timer waits for a relay instead of trying on every tick.
    EXPECT_TRUE(m.Timer2.Enabled());
    EXPECT_TRUE(m.Timer2.Resting());
    EXPECT_EQ(m.lyricLink.LinkMode(), 0);

    relay::orvaneLinkFrm::SetCommandLine("orvane:\\\\k3x -find");
    auto& relay = FormInstance<relay::orvaneLinkFrm>::Get();
    relay.Timer1.SetEnabled(false); // held: it stays while the test looks
    Loop().Advance(EventLoop::TimerFloorMs - 1);
    EXPECT_EQ(m.lyricLink.LinkMode(), 0); // the tick after the relay started is not due yet
    Loop().Advance(1);
    EXPECT_EQ(m.lyricLink.LinkMode(), 1);
    EXPECT_TRUE(Pump(kHangMs, [&] { return m.songName.Text() == "Amazing Grace"; }));
    EXPECT_EQ(LyricsFetches("k3x"), 1u);

    // The relay ends: the timer finds no relay on its next try and rests again.
    FormInstance<relay::orvaneLinkFrm>::Reset();
    Loop().Advance(3 * EventLoop::TimerFloorMs);
    EXPECT_EQ(m.lyricLink.LinkMode(), 0);
    EXPECT_TRUE(m.Timer2.Resting());
}

TEST_F(RelayTest, emptyCommandLine_onlyRegistersAndEnds) {
    auto& m = mainwindow::MainWindow();
    const pid_t relay = StartRelay({});
    // It ends by itself, on its own timer after loading (no one pokes it).
    ASSERT_TRUE(Pump(kHangMs, [&] { return Ended(relay); }));
    EXPECT_FALSE(std::filesystem::exists(temp / "dialogs.log"));
    EXPECT_EQ(m.lyricLink.Text(), "");
    EXPECT_EQ(LyricsFetches(""), 0u);

    using namespace platform::registry;
    Key scheme;
    ASSERT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\orvane", scheme), Result::Success);
    std::string value = "x";
    EXPECT_EQ(RegQueryValueEx(scheme, "URL Protocol", value), Result::Success);
    EXPECT_EQ(value, "");
    Key command;
    ASSERT_EQ(RegOpenKey(scheme, "shell\\open\\command", command), Result::Success);
    EXPECT_EQ(RegQueryValueEx(command, "", value), Result::Success);
    EXPECT_EQ(value, "\"" + QuarnelPath().string() + "\" %1");
    EXPECT_TRUE(std::filesystem::exists(temp / "xdg-data" / "applications"));
}

TEST_F(RelayTest, pokedKillEndsWaitingRelayAtOnce_otherTextsDoNot) {
    auto& m = mainwindow::MainWindow();
    // The notice stays open for the whole test, so the relay's own timer never starts.
    const pid_t relay = StartRelay({"orvane:\\\\k3x -find"}, HoldNotice("never"));
    ASSERT_TRUE(Pump(kHangMs, [&] { return m.lyricLink.LinkMode() == 1; }));
    m.lyricLink.SetText("Kill");
    m.lyricLink.LinkPoke();
    EXPECT_FALSE(Pump(500, [&] { return Ended(relay); }));
    m.lyricLink.SetText("kill");
    m.lyricLink.LinkPoke();
    ASSERT_TRUE(Pump(kHangMs, [&] { return Ended(relay); })); // with its notice still open
    EXPECT_EQ(LyricsFetches("k3x"), 0u);
}

TEST_F(RelayTest, closingMainWindow_endsWaitingRelay) {
    auto& m = mainwindow::MainWindow();
    const pid_t relay = StartRelay({"orvane:\\\\k3x -find"}, HoldNotice("never"));
    ASSERT_TRUE(Pump(kHangMs, [&] { return m.lyricLink.LinkMode() == 1; }));
    EXPECT_THROW(m.UserClose(), ProgramEnded);
    EXPECT_TRUE(Pump(kHangMs, [&] { return Ended(relay); }));
}

TEST_F(RelayTest, closingMainWindowWithoutRelay_endsWithoutMessage) {
    auto& m = mainwindow::MainWindow();
    Pump(100);
    EXPECT_THROW(m.UserClose(), ProgramEnded);
    EXPECT_EQ(dialogs.Count(), 0u);
}

TEST_F(RelayTest, twoLinksOneAfterTheOther_twoFetches) {
    auto& m = mainwindow::MainWindow();
    const pid_t first = StartRelay({"orvane:\\\\k3x -find"}, HoldNotice("first"));
    ASSERT_TRUE(Pump(kHangMs, [&] { return m.lyricLink.LinkMode() == 1; }));
    ReleaseNotice("first");
    ASSERT_TRUE(Pump(kHangMs, [&] { return m.songName.Text() == "Amazing Grace"; }));
    // The first relay ends on its timer, and the window sees its link close.
    ASSERT_TRUE(Pump(kHangMs, [&] { return Ended(first) && m.lyricLink.LinkMode() == 0; }));
    const pid_t second = StartRelay({"orvane:\\\\sh4 -find"}, HoldNotice("second"));
    ASSERT_TRUE(Pump(kHangMs, [&] { return m.lyricLink.LinkMode() == 1; }));
    ReleaseNotice("second");
    ASSERT_TRUE(Pump(kHangMs, [&] { return m.songName.Text() == "Shenandoah"; }));
    EXPECT_TRUE(Pump(kHangMs, [&] { return Ended(second); }));
    EXPECT_EQ(LyricsFetches("k3x"), 1u);
    EXPECT_EQ(LyricsFetches("sh4"), 1u);
}

TEST_F(RelayTest, linkDuringRunningOperation_isTakenAfterIt) {
    auto& m = mainwindow::MainWindow();
    // The search's "No Results Found" box is open while the relay offers its link.
    dialogs.SetOnShow([&](const MessageBoxRequest&) {
        StartRelay({"orvane:\\\\k3x -find"}, HoldNotice("during"));
        ASSERT_TRUE(Pump(kHangMs, [&] { return m.lyricLink.LinkMode() == 1; }));
        ReleaseNotice("during");
        ASSERT_TRUE(
            Pump(kHangMs, [&] { return m.lyricLink.Text().find("-find") != std::string::npos; }));
        EXPECT_EQ(LyricsFetches("k3x"), 0u); // not inside the open box
    });
    m.artistSearch.SetText("Nobody");
    m.titleSearch.SetText("Nothing");
    m.searchCmd.Click();
    dialogs.SetOnShow(nullptr);
    ASSERT_TRUE(Pump(kHangMs, [&] { return m.songName.Text() == "Amazing Grace"; }));
    EXPECT_EQ(LyricsFetches("k3x"), 1u);
}
