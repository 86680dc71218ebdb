/*
 * These tests drive the start-up window. It loads its stored state, fetches the current version
 * from a site configured through Config, and either says nothing, shows a new-version box, or
 * shows a could-not-check box. It then writes its state to Loadfrm.set and opens the main window
 * through the opener hook. With no box, the main window opens at 8000 ms. With a box, the check
 * happens at 5000 ms and the main window opens 3000 ms after the box closes. The settings window's
 * stored target and drive are also normalised and kept during this start.
 */
#include "settings/Loadfrm.h"

#include "settings/settings.h"
#include "support/FormsTest.h"
#include "support/StandIn.h"

#include "platform/config/Config.h"
#include "platform/forms/EventLoop.h"

using namespace platform;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// Only drive c:, mapped to a temp folder, is visible to drive lookups. The opener records the loop
// time of each main-window opening.
class LoadfrmTest : public testsupport::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        ClearDrives();
        MapDrive("c:", temp / "c");
        settings::SetMainWindowOpener([this] { mainShownAt.push_back(Loop().NowMs()); });
    }
    void TearDown() override {
        // The opener's lambda captures this, so it is dropped before the fixture goes away.
        settings::SetMainWindowOpener(nullptr);
        FormInstance<settings::Loadfrm>::Reset();
        FormInstance<settings::settings>::Reset();
        FormsTest::TearDown();
    }
    // Loads and shows the start-up window as the program's start does.
    settings::Loadfrm& Start() {
        auto& w = settings::LoadfrmWindow();
        w.Show();
        return w;
    }
    std::vector<std::int64_t> mainShownAt;
};

} // namespace

// A matching version gives no box and exactly one main-window opening at 8000 ms. The start-up
// window ends hidden but still loaded, and another 20 s opens nothing more.
TEST_F(LoadfrmTest, versionEqual_noMessage_mainWindowEightSecondsAfterLoad) {
    testsupport::StandIn site;
    site.Configure();
    auto& w = Start();
    EXPECT_EQ(w.versionDl.Text(), "2.2-RDQxx01");
    Loop().Advance(7999);
    EXPECT_TRUE(mainShownAt.empty());
    Loop().Advance(1);
    EXPECT_EQ(mainShownAt, (std::vector<std::int64_t>{8000}));
    EXPECT_EQ(dialogs.Count(), 0u);
    EXPECT_FALSE(w.Visible());
    EXPECT_TRUE(w.Loaded());
    Loop().Advance(20000);
    EXPECT_EQ(mainShownAt.size(), 1u);
}

// The stored target is trimmed and put into its canonical case, for example " Contacts " becomes
// "Contacts" and "notes" becomes "Notes". Exactly the matching one of the three save buttons is
// underlined.
TEST_F(LoadfrmTest, storedTargetWithBlanksOrOtherCase_isNormalAfterStart) {
    struct Case {
        const char* stored;
        const char* target;
    };
    for (const Case c :
         {Case{" Contacts ", "Contacts"}, Case{"MP3  ", "MP3"}, Case{"notes", "Notes"}}) {
        SCOPED_TRACE(c.stored);
        WriteBytes(programFolder / "settings.set",
                   std::string("TextBox\r\nsaveLyricsTo\r\nStartText\r\n") + c.stored +
                       "\r\nEndText\r\n|<->|\r\n");
        Start();
        auto& s = settings::SettingsWindow();
        EXPECT_EQ(s.saveLyricsTo.Text(), c.target);
        EXPECT_EQ(s.saveContacts.FontUnderline(), std::string(c.target) == "Contacts");
        EXPECT_EQ(s.saveMP3.FontUnderline(), std::string(c.target) == "MP3");
        EXPECT_EQ(s.saveNotes.FontUnderline(), std::string(c.target) == "Notes");
        // Both windows are dropped so the next row's Start reads the rewritten file on fresh
        // windows.
        FormInstance<settings::Loadfrm>::Reset();
        FormInstance<settings::settings>::Reset();
    }
}

// The second text shows that a trailing line break is not trimmed: "2.2-RDQxx01\r\n" counts as a
// different version. The main window follows at 5000 + 6000 + 3000 = 14000 ms.
TEST_F(LoadfrmTest, versionDiffers_oneNewVersionMessage) {
    const std::vector<std::string> texts = {"2.3-RDQxx02", "2.2-RDQxx01\r\n"};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        testsupport::StandIn site({"--version-text", text});
        site.Configure();
        dialogs.Clear();
        mainShownAt.clear();
        FormInstance<settings::Loadfrm>::Reset();
        // Restarting the loop brings the clock back to zero, so both rows expect the same absolute
        // time.
        Platform().RestartLoop();
        Start();
        dialogs.Then(MsgResult::OK, 6000); // left open for longer than 5 s
        Loop().Advance(20000);
        ASSERT_EQ(dialogs.Count(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].title, "New version of Orvane");
        EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Information);
        // The box ends with the "/orvane" address; its last seven characters are compared.
        EXPECT_EQ(dialogs.Shown()[0].text.substr(dialogs.Shown()[0].text.size() - 7), "/orvane");
        EXPECT_EQ(mainShownAt, (std::vector<std::int64_t>{5000 + 6000 + 3000}));
    }
}

// Port 1 on loopback refuses the connection, so the fetch fails. versionDl stays empty, the box is
// titled "Orvane", and the main window opens at 5000 + 2500 + 3000 ms.
TEST_F(LoadfrmTest, siteUnreachable_couldNotCheck_mainWindowThreeSecondsAfterClose) {
    Config::Instance().Set("MakerSiteAddress", "http://127.0.0.1:1");
    Config::Instance().Set("LyricsServiceAddress", "http://127.0.0.1:1");
    auto& w = Start();
    EXPECT_EQ(w.versionDl.Text(), "");
    dialogs.Then(MsgResult::OK, 2500);
    Loop().Advance(5000);
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].text,
              "Sorry, but I could not check if there is a new version of Orvane available or not. "
              "This is just a problem on my behalf, sorry!");
    EXPECT_EQ(dialogs.Shown()[0].title, "Orvane");
    Loop().Advance(10000);
    EXPECT_EQ(mainShownAt, (std::vector<std::int64_t>{5000 + 2500 + 3000}));
    // Nothing stored: the check failed before any save.
    EXPECT_FALSE(std::filesystem::exists(programFolder / "Loadfrm.set"));
    EXPECT_FALSE(std::filesystem::exists(programFolder / "settings.set"));
}

// After the check, Loadfrm.set holds its three records in this order, with both messages empty.
TEST_F(LoadfrmTest, firstRun_loadfrmSetWrittenAfterCheck_settingsSetOnlyOnceDriveStored) {
    testsupport::StandIn site;
    site.Configure();
    Start();
    Loop().Advance(5000);
    EXPECT_EQ(ReadBytes(programFolder / "Loadfrm.set"),
              "TextBox\r\nlastmessage\r\nStartText\r\n\r\nEndText\r\n|<->|\r\n"
              "TextBox\r\ncurrentmessage\r\nStartText\r\n\r\nEndText\r\n|<->|\r\n"
              "TextBox\r\nversionDl\r\nStartText\r\n2.2-RDQxx01\r\nEndText\r\n|<->|\r\n");
    // The stored drive was empty: it took the list's drive without storing it.
    EXPECT_FALSE(std::filesystem::exists(programFolder / "settings.set"));
    EXPECT_EQ(settings::SettingsWindow().ipodlocationbackup.Text(), "c:");
    // Only this sync writes settings.set; until then the drive taken from the list exists only in
    // memory.
    settings::SyncIPodDrive(); // as the main window's load does
    EXPECT_TRUE(std::filesystem::exists(programFolder / "settings.set"));
}

// A stored lastmessage is loaded, but a stored versionDl is not: versionDl stays empty after a
// failed fetch. So the old "1.0-OLD" never triggers a new-version box.
TEST_F(LoadfrmTest, storedVersionNeverReplacesFetchedOne) {
    WriteBytes(programFolder / "Loadfrm.set",
               "TextBox\r\nlastmessage\r\nStartText\r\nold note\r\nEndText\r\n|<->|\r\n"
               "TextBox\r\nversionDl\r\nStartText\r\n1.0-OLD\r\nEndText\r\n|<->|\r\n");
    Config::Instance().Set("MakerSiteAddress", "http://127.0.0.1:1");
    auto& w = Start();
    EXPECT_EQ(w.versionDl.Text(), "");
    EXPECT_EQ(w.lastmessage.Text(), "old note");
    Loop().Advance(5000);
    EXPECT_EQ(dialogs.CountTitled("New version of Orvane"), 0u);
    EXPECT_EQ(dialogs.Count(), 1u); // the "could not check" notice only
}

// A stored drive that is mapped is chosen at load. After a successful check, settings.set is
// rewritten with all four of its records.
TEST_F(LoadfrmTest, storedDrive_resyncedAndStoredAfterSuccessfulDownload) {
    MapDrive("e:", MakeIPodFolder("ipod"));
    WriteBytes(programFolder / "settings.set",
               "TextBox\r\nsaveLyricsTo\r\nStartText\r\nContacts\r\nEndText\r\n|<->|\r\n"
               "TextBox\r\nipodlocationbackup\r\nStartText\r\ne:\r\nEndText\r\n|<->|\r\n");
    testsupport::StandIn site;
    site.Configure();
    Start();
    EXPECT_EQ(settings::SettingsWindow().ipodlocation.Drive(), "e:");
    Loop().Advance(5000);
    const std::string stored = ReadBytes(programFolder / "settings.set");
    EXPECT_NE(stored.find("Contacts"), std::string::npos);
    EXPECT_NE(stored.find("ipodlocationbackup\r\nStartText\r\ne:\r\n"), std::string::npos);
    EXPECT_NE(stored.find("usesame"), std::string::npos); // now the full four records
}
