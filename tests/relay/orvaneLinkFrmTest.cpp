// The relay's window driven headless: what it offers for a command line, and what it says.
#include "relay/orvaneLinkFrm.h"

#include "support/FormsTest.h"
#include "support/RecordingHandler.h"
#include "support/ScopedEnv.h"

#include "platform/App.h"
#include "platform/config/Config.h"
#include "platform/dde/LinkFolder.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/registry/CommandLine.h"

#include <optional>

using platform::FormInstance;
using platform::MsgIcon;
using relay::orvaneLinkFrm;
using testsupport::ScopedEnv;

namespace {

// The exact notice the relay must show whenever its command line holds the marker. It is compared
// byte for byte, so a change to the relay's wording must be made here too.
constexpr const char* kNotice = "You have clicked a Orvane Featured Lyric link. Please note, "
                                "Orvane must be open for these links to work.";

// Each test gets a platform titled "Quarnel", with the link folder, registry and desktop data all
// under the test's temp folder. Message boxes are read back through dialogs instead of being
// shown.
class orvaneLinkFrmTest : public testsupport::FormsTest {
protected:
    testsupport::ScopedPlatform::Options PlatformOptions() const override {
        // Every box the relay raises is expected to carry this title, as the title checks below
        // assert.
        return {.title = "Quarnel"};
    }
    void SetUp() override {
        FormsTest::SetUp();
        // Read after FormsTest::SetUp so the path comes from this test's platform. Tests that need
        // an unusable folder put a file at this path.
        links = platform::dde::LinkFolder();
        // Keeps the scheme registration done during load inside the test's folder.
        platform::Config::Instance().Set("Registry", (temp / "registry").string());
    }
    void TearDown() override {
        // The window and its command line are cleared before the base teardown, so the next test's
        // Start builds a new window that reads only its own command line.
        FormInstance<orvaneLinkFrm>::Reset();
        orvaneLinkFrm::SetCommandLine("");
        FormsTest::TearDown();
    }

    // Starts the relay's window with the command line, as the program does.
    orvaneLinkFrm& Start(const std::string& commandLine) {
        // Get creates and loads the window on first use, and the load reads the command line, so
        // the command line must be set first.
        orvaneLinkFrm::SetCommandLine(commandLine);
        return FormInstance<orvaneLinkFrm>::Get();
    }

    std::filesystem::path links;
    // The scheme's desktop registration stays in the test's folder.
    ScopedEnv data{"XDG_DATA_HOME", (temp / "xdg-data").string()};
    // As members, both variables are already set when SetUp and the window's load run, because
    // member initialisers run before SetUp.
    ScopedEnv config{"XDG_CONFIG_HOME", (temp / "xdg-config").string()};
};

// One row of the command-line table. The name labels the generated test and the printed parameter.
struct CommandLineCase {
    const char* name;
    std::string commandLine;
    bool notice;                      // the link notice is shown
    std::optional<std::string> offer; // the text put into lyricUrl; none: it stays empty
};

// Prints only the case name, so googletest shows a failing row by its name instead of a dump of
// its fields.
void PrintTo(const CommandLineCase& c, std::ostream* out) {
    *out << c.name;
}

class orvaneLinkFrmCommandLine : public orvaneLinkFrmTest,
                                 public ::testing::WithParamInterface<CommandLineCase> {};

} // namespace

// For each row it checks the number of notices, the notice's text, icon and title, and the text
// offered in lyricUrl. It also checks that Timer1 runs in every case, even when nothing is
// offered.
TEST_P(orvaneLinkFrmCommandLine, load_commandLine_noticeAndOfferedText) {
    const auto& c = GetParam();
    auto& relay = Start(c.commandLine);
    EXPECT_EQ(dialogs.Count(), c.notice ? 1u : 0u);
    // Only inspects the box when exactly one was shown, so a wrong count never indexes past Shown.
    if (c.notice && dialogs.Count() == 1) {
        EXPECT_EQ(dialogs.Shown()[0].text, kNotice);
        EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Information);
        EXPECT_EQ(dialogs.Shown()[0].title, "Quarnel");
    }
    EXPECT_EQ(relay.lyricUrl.Text(), c.offer.value_or(""));
    // Timer1 is what ends the relay (see the endTimer test), so it must run even for an empty or
    // refused command line.
    EXPECT_TRUE(relay.Timer1.Enabled());
}

// The rows fix these rules. A leading backslash prefix is stripped, but a forward-slash one is
// kept. Percent escapes are decoded once, before the marker "-find" is sought. The marker is
// case-sensitive and counts anywhere. For example, "orvane:\\k3x%20-find" loses its prefix and
// decodes to "k3x -find". "%252Dfind" decodes only to "%2Dfind", so there is no marker and no
// notice. The lambda names each instance after its row, so names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, orvaneLinkFrmCommandLine,
    ::testing::Values(
        // Links as the desktop hands them over.
        CommandLineCase{"blankBeforeMarker", R"(orvane:\\k3x -find)", true, "k3x -find"},
        CommandLineCase{"noBlankBeforeMarker", R"(orvane:\\k3x-find)", true, "k3x-find"},
        CommandLineCase{"escapedBlank", R"(orvane:\\k3x%20-find)", true, "k3x -find"},
        CommandLineCase{"escapedBackslashesOfPrefix", R"(orvane:%5C%5Ck3x -find)", true,
                        "k3x -find"},
        CommandLineCase{"nonAsciiEscapes", R"(orvane:\\caf%C3%A9 -find)", true,
                        "caf\xC3\xA9 -find"},
        CommandLineCase{"forwardSlashesKeepPrefix", R"(orvane://k3x -find)", true,
                        "orvane://k3x -find"},
        CommandLineCase{"noPrefix", "k3x -find", true, "k3x -find"},
        // The marker, wherever it stands, exactly as written or escaped.
        CommandLineCase{"markerFirst", R"(-find orvane:\\k3x)", true, "-find k3x"},
        CommandLineCase{"markerStartsTheId", R"(orvane:\\-findk3x)", true, "-findk3x"},
        CommandLineCase{"markerInsideTheId", R"(orvane:\\k3-findx)", true, "k3-findx"},
        CommandLineCase{"markerTwice", R"(orvane:\\k3x -find-find)", true, "k3x -find-find"},
        CommandLineCase{"markerAlone", "-find", true, "-find"},
        CommandLineCase{"escapedDash", R"(orvane:\\k3x%2Dfind)", true, "k3x-find"},
        CommandLineCase{"escapedDashLowerCase", R"(orvane:\\k3x%2dfind)", true, "k3x-find"},
        CommandLineCase{"markerWhollyEscaped", R"(orvane:\\k3x%2D%66%69%6E%64)", true, "k3x-find"},
        CommandLineCase{"markerInOtherCase", R"(orvane:\\k3x -FIND)", false, std::nullopt},
        CommandLineCase{"noMarker", R"(orvane:\\k3x)", false, std::nullopt},
        CommandLineCase{"emptyAsOrvaneStartsIt", "", false, std::nullopt},
        // Percent signs that are no escape, and escapes decoded once only.
        CommandLineCase{"lonePercent", R"(orvane:\\k%x -find)", true, "k%x -find"},
        CommandLineCase{"percentOneDigit", R"(orvane:\\k%3x -find)", true, "k%3x -find"},
        CommandLineCase{"percentAtEnd", R"(orvane:\\k3x -find%)", true, "k3x -find%"},
        CommandLineCase{"percentAndDigitAtEnd", R"(orvane:\\k3x -find%4)", true, "k3x -find%4"},
        CommandLineCase{"escapedPercentDecodedOnce", R"(orvane:\\%2541 -find)", true, "%41 -find"},
        CommandLineCase{"escapedMarkerDecodedOnce", R"(orvane:\\k3x %252Dfind)", false,
                        std::nullopt},
        // Control characters, escaped or not, are never offered (the notice still shows).
        CommandLineCase{"escapedNul", R"(orvane:\\k3x%00 -find)", true, std::nullopt},
        CommandLineCase{"escapedLineFeed", R"(orvane:\\k3x%0Akill -find)", true, std::nullopt},
        CommandLineCase{"escapedCarriageReturn", R"(orvane:\\k3x%0d -find)", true, std::nullopt},
        CommandLineCase{"escapedUnitSeparator", R"(orvane:\\k3x%1F -find)", true, std::nullopt},
        CommandLineCase{"escapedDelete", R"(orvane:\\k3x%7F -find)", true, std::nullopt},
        CommandLineCase{"escapedC1NextLine", R"(orvane:\\k3x%C2%85 -find)", true, std::nullopt},
        CommandLineCase{"rawTab", "orvane:\\\\k3x\t-find", true, std::nullopt},
        CommandLineCase{"escapedNulAfterMarker", R"(orvane:\\k3x -find%00)", true, std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A file where the folder belongs gives a critical box naming the path and the reason, then the
// notice. The link is still offered.
TEST_F(orvaneLinkFrmTest, load_linkFolderUnusable_criticalBoxNamesItThenNotice) {
    testsupport::WriteBytes(links, "a file where the link folder belongs");
    auto& relay = Start(R"(orvane:\\k3x -find)");
    ASSERT_EQ(dialogs.Count(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(dialogs.Shown()[0].title, "Quarnel");
    EXPECT_EQ(dialogs.Shown()[0].text,
              platform::dde::UnusableFolderMessage(links, "it is a file, not a folder"));
    EXPECT_EQ(dialogs.Shown()[1].text, kNotice);
    EXPECT_EQ(relay.lyricUrl.Text(), "k3x -find");
    // The file standing in the folder's place is neither removed nor rewritten.
    EXPECT_EQ(testsupport::ReadBytes(links), "a file where the link folder belongs");
}

// With an empty command line even a broken link folder is reported by no box.
TEST_F(orvaneLinkFrmTest, load_linkFolderUnusableWithoutLink_saysNothing) {
    testsupport::WriteBytes(links, "");
    Start("");
    EXPECT_EQ(dialogs.Count(), 0u);
}

// A usable folder is made private and receives the relay's item file. Only the notice carries the
// "Quarnel" title.
TEST_F(orvaneLinkFrmTest, load_linkFolderUsable_offersTheLinkOnItsItem) {
    auto& relay = Start(R"(orvane:\\k3x -find)");
    EXPECT_TRUE(platform::dde::IsPrivateFolder(links));
    EXPECT_TRUE(std::filesystem::exists(links / "quarnel.orvanelinkfrm"));
    EXPECT_EQ(dialogs.CountTitled("Quarnel"), 1u);
    EXPECT_EQ(relay.lyricUrl.Text(), "k3x -find");
}

// For every awkward folder name, the scheme command splits back into exactly the relay's path and
// the "%1" argument, so quoting survives blanks and other odd characters.
TEST_F(orvaneLinkFrmTest, schemeCommand_programFolderOfAnyName_namesTheRelayExactly) {
    for (const auto& name : testsupport::AwkwardFolderNames()) {
        SCOPED_TRACE(name.name);
        Platform().SetProgramFolder(temp / name.folder);
        const auto args = platform::registry::SplitCommandLine(relay::SchemeCommand());
        EXPECT_EQ(args,
                  (std::vector<std::string>{(temp / name.folder / "quarnel").string(), "%1"}));
    }
}

// Load finishes only once the modal notice closes, and the relay ends 100 ms later. For a notice
// left open 250 ms, load ends at start+250 and the program at start+350.
TEST_F(orvaneLinkFrmTest, endTimer_endsTheRelay100msAfterLoadOrAfterTheNoticeCloses) {
    struct Case {
        const char* commandLine;
        std::int64_t noticeOpenMs; // how long the user leaves the notice open
    };
    for (const Case c :
         {Case{"", 0}, Case{R"(orvane:\\k3x -find)", 0}, Case{R"(orvane:\\k3x -find)", 250}}) {
        SCOPED_TRACE(std::string(c.commandLine) + " / " + std::to_string(c.noticeOpenMs));
        // Without this reset, Get would return the earlier window without loading it again.
        FormInstance<orvaneLinkFrm>::Reset();
        dialogs.SetDefaultOpenFor(c.noticeOpenMs);
        const auto started = platform::Loop().NowMs();
        Start(c.commandLine);
        const auto loaded = platform::Loop().NowMs(); // the notice closed
        // An empty command line shows no notice, so no time passes during load.
        EXPECT_EQ(loaded, started + (*c.commandLine != '\0' ? c.noticeOpenMs : 0));
        EXPECT_NO_THROW(platform::Loop().Advance(99));
        // The end of the program shows up in the headless loop as a ProgramEnded exception.
        EXPECT_THROW(platform::Loop().Advance(1), platform::ProgramEnded);
        EXPECT_EQ(platform::Loop().NowMs(), loaded + 100);
    }
}
