// The link hand-over between the real quarnel program and a main window driven in this test.
#include "mainwindow/orvaneFrm.h"

#include "settings/settings.h"
#include "support/FormsTest.h"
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
        WriteBytes(temp / "script", "");
    }
    void TearDown() override {
        for (const pid_t pid : relays) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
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
    pid_t StartRelay(const std::vector<std::string>& args) {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            env.emplace_back(*e);
        }
        const auto t = temp.Path().string();
        for (const std::string& kv :
             {"ORVANE_DialogScript=" + t + "/script", "ORVANE_DialogLog=" + t + "/dialogs.log",
              "ORVANE_Registry=" + t + "/registry", "ORVANE_LinkFolder=" + links.string(),
              "XDG_DATA_HOME=" + t + "/xdg-data", "XDG_CONFIG_HOME=" + t + "/xdg-config",
              std::string("QT_QPA_PLATFORM=offscreen")}) {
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

    // Watches the relay's item over a link of its own, without turning this program's loop
    // (as a main window busy elsewhere would not), until the relay offers a text holding
    // "-find". False when that does not happen within the time.
    bool WaitForOffer(int ms) const {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        const auto path = dde::SocketPath("Quarnel", "orvaneLinkfrm");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        UniqueFd fd;
        while (!fd && Clock::now() < end) {
            UniqueFd attempt(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
            if (::connect(attempt.Get(), reinterpret_cast<const sockaddr*>(&address),
                          sizeof address) == 0) {
                fd = std::move(attempt);
            } else {
                ::usleep(2000);
            }
        }
        if (!fd) {
            return false;
        }
        const std::string advise = dde::EncodeFrame({dde::MessageType::Advise, "lyricUrl", {}});
        (void)::send(fd.Get(), advise.data(), advise.size(), MSG_NOSIGNAL);
        dde::FrameReader reader;
        bool offered = false;
        while (!offered && Clock::now() < end) {
            pollfd p{fd.Get(), POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0) {
                continue;
            }
            char buffer[4096];
            const auto n = ::recv(fd.Get(), buffer, sizeof buffer, 0);
            if (n <= 0) {
                break;
            }
            reader.Append(buffer, static_cast<std::size_t>(n));
            dde::Message m;
            while (reader.Next(m) == dde::FrameReader::Result::Message) {
                offered = offered || m.text.find("-find") != std::string::npos;
            }
        }
        return offered;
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

    std::unique_ptr<testsupport::StandIn> site;
    std::filesystem::path links;
    std::vector<pid_t> relays;
};

} // namespace

TEST_F(RelayTest, clickedLink_isFetchedOnceAndShown) {
    for (const std::string link :
         {"orvane:\\\\k3x -find", "orvane:\\\\k3x-find", "orvane:\\\\k3x%20-find"}) {
        SCOPED_TRACE(link);
        FormInstance<orvaneFrm>::Reset();
        site->ClearLog();
        auto& m = mainwindow::MainWindow();
        const pid_t relay = StartRelay({link});
        ASSERT_TRUE(
            Pump(10000, [&] { return m.lyricLink.Text() == "k3x" && m.lyricsFrame.Visible(); }));
        Pump(500); // however many ticks pass, no second fetch
        EXPECT_EQ(LyricsFetches("k3x"), 1u);
        EXPECT_EQ(m.downloadStatus.Caption(), "Click the iPod to download these lyrics");
        EXPECT_EQ(m.songName.Text(), "Amazing Grace");
        EXPECT_TRUE(m.searchLbl.FontBold());
        EXPECT_TRUE(Pump(5000, [&] { return Ended(relay); }));
    }
    const std::string shown = ReadBytes(temp / "dialogs.log");
    EXPECT_NE(shown.find("Quarnel\tYou have clicked a Orvane Featured Lyric link. Please note, "
                         "Orvane must be open for these links to work."),
              std::string::npos);
}

TEST_F(RelayTest, unknownIdOfferedBeforeWindowLinks_isFetchedOnceUnderItsMessage) {
    auto& m = mainwindow::MainWindow();
    Pump(50); // loaded; no relay runs yet
    // Timers tick while the "Unable to obtain lyrics" box is open.
    dialogs.SetDefaultOpenFor(500);
    StartRelay({"orvane:\\\\zz9 -find"});
    // The window is busy elsewhere until the relay has offered its link, so the link's first
    // text is there when the window's timer opens the link.
    ASSERT_TRUE(WaitForOffer(10000));
    ASSERT_TRUE(Pump(20000, [&] { return dialogs.Count() > 0; }));
    Pump(500); // however many ticks pass, no second fetch
    EXPECT_EQ(LyricsFetches("zz9"), 1u);
    EXPECT_EQ(dialogs.CountTitled("Unable to obtain lyrics"), 1u);
    EXPECT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(m.lyricLink.Text(), "zz9");
}

TEST_F(RelayTest, emptyCommandLine_onlyRegistersAndEnds) {
    auto& m = mainwindow::MainWindow();
    const auto started = Clock::now();
    const pid_t relay = StartRelay({});
    ASSERT_TRUE(Pump(5000, [&] { return Ended(relay); }));
    // It ends on its own 100 ms timer after loading (loading includes the toolkit's start).
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(3));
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
    WriteBytes(temp / "script", "OK after 4000\n"); // the notice stays open for 4 s
    auto& m = mainwindow::MainWindow();
    const pid_t relay = StartRelay({"orvane:\\\\k3x -find"});
    ASSERT_TRUE(Pump(5000, [&] { return m.lyricLink.LinkMode() == 1; }));
    m.lyricLink.SetText("Kill");
    m.lyricLink.LinkPoke();
    EXPECT_FALSE(Pump(500, [&] { return Ended(relay); }));
    const auto poked = Clock::now();
    m.lyricLink.SetText("kill");
    m.lyricLink.LinkPoke();
    ASSERT_TRUE(Pump(3000, [&] { return Ended(relay); }));
    EXPECT_LT(Clock::now() - poked, std::chrono::milliseconds(2500)); // before the notice closed
    EXPECT_EQ(LyricsFetches("k3x"), 0u);
}

TEST_F(RelayTest, closingMainWindow_endsWaitingRelay) {
    WriteBytes(temp / "script", "OK after 4000\n");
    auto& m = mainwindow::MainWindow();
    const pid_t relay = StartRelay({"orvane:\\\\k3x -find"});
    ASSERT_TRUE(Pump(5000, [&] { return m.lyricLink.LinkMode() == 1; }));
    EXPECT_THROW(m.UserClose(), ProgramEnded);
    EXPECT_TRUE(Pump(2500, [&] { return Ended(relay); }));
}

TEST_F(RelayTest, closingMainWindowWithoutRelay_endsWithoutMessage) {
    auto& m = mainwindow::MainWindow();
    Pump(100);
    EXPECT_THROW(m.UserClose(), ProgramEnded);
    EXPECT_EQ(dialogs.Count(), 0u);
}

TEST_F(RelayTest, twoLinksOneAfterTheOther_twoFetches) {
    auto& m = mainwindow::MainWindow();
    const pid_t first = StartRelay({"orvane:\\\\k3x -find"});
    ASSERT_TRUE(Pump(10000, [&] { return m.songName.Text() == "Amazing Grace"; }));
    ASSERT_TRUE(Pump(5000, [&] { return Ended(first); }));
    const pid_t second = StartRelay({"orvane:\\\\sh4 -find"});
    ASSERT_TRUE(Pump(10000, [&] { return m.songName.Text() == "Shenandoah"; }));
    EXPECT_TRUE(Pump(5000, [&] { return Ended(second); }));
    EXPECT_EQ(LyricsFetches("k3x"), 1u);
    EXPECT_EQ(LyricsFetches("sh4"), 1u);
}

TEST_F(RelayTest, linkDuringRunningOperation_isTakenAfterIt) {
    auto& m = mainwindow::MainWindow();
    // The search's "No Results Found" box is open while the relay offers its link.
    dialogs.SetOnShow([&](const MessageBoxRequest&) {
        const pid_t relay = StartRelay({"orvane:\\\\k3x -find"});
        Pump(10000, [&] { return m.lyricLink.Text().find("-find") != std::string::npos; });
        EXPECT_EQ(LyricsFetches("k3x"), 0u); // not inside the open box
        (void)relay;
    });
    m.artistSearch.SetText("Nobody");
    m.titleSearch.SetText("Nothing");
    m.searchCmd.Click();
    dialogs.SetOnShow(nullptr);
    ASSERT_TRUE(Pump(5000, [&] { return m.songName.Text() == "Amazing Grace"; }));
    EXPECT_EQ(LyricsFetches("k3x"), 1u);
}
