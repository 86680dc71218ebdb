/*
 * Drives the settings window headlessly to test iPod drive detection, loading and storing
 * settings.set, and the single-song option that Timer1 copies from Check1 into usesame.
 * SettingsFile builds the stored file byte for byte, so tests can write one before the window
 * loads and compare what a save leaves against it. The fixture starts each test with c: as the
 * only drive. It discards the form instance afterwards, so every SettingsWindow() call in the next
 * test loads from the file again.
 */
#include "settings/settings.h"

#include "settings/save.h"
#include "support/FormsTest.h"

#include "platform/forms/EventLoop.h"
#include "platform/fs/FileReplacement.h"

#include <functional>

using namespace platform;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// One tick of the 1 ms Timer1: the timers fire at most every TimerFloorMs.
constexpr std::int64_t kTick = EventLoop::TimerFloorMs;

// Records are split by "|<->|" lines with CRLF endings. Text boxes hold their value between
// StartText and EndText, and the check box value follows a leading space. Tests compare whole
// files with this, so SettingsFile("Notes", "No", 0, "e:") must match exactly what an unchanged
// save writes.
std::string SettingsFile(const std::string& target, const std::string& usesame, int check,
                         const std::string& drive) {
    return "TextBox\r\nsaveLyricsTo\r\nStartText\r\n" + target +
           "\r\nEndText\r\n|<->|\r\nTextBox\r\nusesame\r\nStartText\r\n" + usesame +
           "\r\nEndText\r\n|<->|\r\nCheckBox\r\nCheck1\r\n " + std::to_string(check) +
           "\r\n|<->|\r\nTextBox\r\nipodlocationbackup\r\nStartText\r\n" + drive +
           "\r\nEndText\r\n|<->|\r\n";
}

class SettingsTest : public testsupport::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // Starts the drive map again with c: alone, so drives a test maps later follow c: in list
        // order.
        ClearDrives();
        MapDrive("c:", temp / "c");
    }
    void TearDown() override {
        // The form goes before the platform scope, while the scope it was built under still
        // exists.
        FormInstance<settings::settings>::Reset();
        FormsTest::TearDown();
    }
    // Tests check whether this exists to tell a step that stored settings from one that only
    // changed the window.
    std::filesystem::path SetFile() { return programFolder / "settings.set"; }
};

} // namespace

// e: and g: both look like iPods and f: does not; detection settles on g:, the later one in the
// map.
TEST_F(SettingsTest, detect_twoIPods_lastInListOrderWins) {
    MapDrive("e:", MakeIPodFolder("ipod-e"));
    MapDrive("f:", temp / "empty");
    MapDrive("g:", MakeIPodFolder("ipod-g"));
    auto& w = settings::SettingsWindow();
    w.Label34.Click();
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].title, "iPod found!");
    EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Information);
    EXPECT_EQ(dialogs.Shown()[0].text,
              "I have automatically determined that your iPods drive is drive letter g:. If this "
              "is not correct, please pick the correct drive letter.");
    EXPECT_EQ(w.ipodlocation.Drive(), "g:");
    EXPECT_EQ(w.ipodlocationbackup.Text(), "g:");
    // Detection updates the window's stored copy but writes no settings file.
    EXPECT_FALSE(std::filesystem::exists(SetFile()));
}

// f: is mapped but its folder is removed, so the drive list passes over it. e: comes from the
// stored file.
TEST_F(SettingsTest, detect_noIPod_selectsEntryZeroAndStoresNothing) {
    MapDrive("e:", temp / "plain");
    MapDrive("f:", temp / "gone"); // mapped, but not there: passed over
    std::filesystem::remove_all(temp / "gone");
    WriteBytes(SetFile(), SettingsFile("Notes", "No", 0, "e:"));
    auto& w = settings::SettingsWindow();
    EXPECT_EQ(w.ipodlocation.Drive(), "e:");
    w.Command2_Click();
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].title, "iPod Not Found");
    EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(dialogs.Shown()[0].text,
              "I could not automatically determine your iPods location. Please connect your iPod "
              "to your computer, and then select Refresh Drives, then try again.");
    // Entry zero is c:, the first mapped drive, and the stored copy follows it while the file
    // stays byte for byte as written.
    EXPECT_EQ(w.ipodlocation.ListIndex(), 0);
    EXPECT_EQ(w.ipodlocationbackup.Text(), "c:");
    EXPECT_EQ(ReadBytes(SetFile()), SettingsFile("Notes", "No", 0, "e:"));
}

// h: is stored but not mapped, so the list keeps c: while the stored copy still shows h:.
// SyncIPodDrive then rewrites the file with only the drive field changed.
TEST_F(SettingsTest, load_storedDriveAbsent_listStaysAndSyncReplacesAndStores) {
    WriteBytes(SetFile(), SettingsFile("Contacts", "No", 0, "h:"));
    auto& w = settings::SettingsWindow();
    EXPECT_EQ(w.ipodlocation.Drive(), "c:");
    EXPECT_EQ(w.ipodlocationbackup.Text(), "h:");
    settings::SyncIPodDrive();
    EXPECT_EQ(w.ipodlocationbackup.Text(), "c:");
    EXPECT_EQ(ReadBytes(SetFile()), SettingsFile("Contacts", "No", 0, "c:"));
}

// With no settings file the empty stored copy takes c:, yet nothing is written, unlike the test
// above.
TEST_F(SettingsTest, sync_emptyStoredDrive_takesListDriveWithoutStoring) {
    auto& w = settings::SettingsWindow();
    settings::SyncIPodDrive();
    EXPECT_EQ(w.ipodlocationbackup.Text(), "c:");
    EXPECT_FALSE(std::filesystem::exists(SetFile()));
}

TEST_F(SettingsTest, load_storedDrivePresent_isSelected) {
    MapDrive("e:", MakeIPodFolder("ipod"));
    WriteBytes(SetFile(), SettingsFile("Notes", "No", 0, "e:"));
    EXPECT_EQ(settings::SettingsWindow().ipodlocation.Drive(), "e:");
}

// After trimming, only exact "Contacts" and "MP3" survive; every other value, lower-case "mp3" and
// empty included, becomes Notes. The underlined button marks the chosen target.
TEST_F(SettingsTest, load_targetTrimmedAndNormalised) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" Contacts ", "Contacts"}, {"notes", "Notes"}, {"MP3", "MP3"},
        {"mp3", "Notes"},           {"", "Notes"},      {"Somewhere", "Notes"},
    };
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        WriteBytes(SetFile(), SettingsFile(stored, "No", 0, ""));
        // Each case needs a fresh window so the file just written is the one loaded.
        FormInstance<settings::settings>::Reset();
        auto& w = settings::SettingsWindow();
        EXPECT_EQ(w.saveLyricsTo.Text(), expected);
        EXPECT_EQ(w.saveNotes.FontUnderline(), expected == "Notes");
        EXPECT_EQ(w.saveContacts.FontUnderline(), expected == "Contacts");
        EXPECT_EQ(w.saveMP3.FontUnderline(), expected == "MP3");
    }
}

// usesame stays empty until Timer1's first tick writes "No" for the unticked box.
TEST_F(SettingsTest, firstRun_defaults) {
    auto& w = settings::SettingsWindow();
    EXPECT_EQ(w.saveLyricsTo.Text(), "Notes");
    EXPECT_EQ(w.Check1.Value(), 0);
    EXPECT_EQ(w.usesame.Text(), "");
    Loop().Advance(kTick);
    EXPECT_EQ(w.usesame.Text(), "No");
    EXPECT_EQ(w.ipodlocationbackup.Text(), "");
    EXPECT_EQ(settings::VersionBuildString(), "2.2-RDQxx01");
}

// A grey box (value 2) leaves usesame as it was, even across five ticks.
TEST_F(SettingsTest, singleSongOption_followsCheckBox) {
    auto& w = settings::SettingsWindow();
    w.Check1.UserClick();
    Loop().Advance(kTick);
    EXPECT_EQ(w.usesame.Text(), "Yes");
    w.Check1.SetValue(2);
    Loop().Advance(5 * kTick);
    EXPECT_EQ(w.usesame.Text(), "Yes"); // grey leaves it
    w.Check1.SetValue(0);
    Loop().Advance(kTick);
    EXPECT_EQ(w.usesame.Text(), "No");
}

// Once usesame matches the box, the timer rests: still enabled, but the loop has no tick due (-1).
// Each step checks that a change wakes it for the very next tick. Writing usesame directly is
// undone because the box is clear. Choosing MP3 while ticked clears both.
TEST_F(SettingsTest, singleSongOption_timerRestsWhileInStep_anyChangeIsFollowedOnNextTick) {
    auto& w = settings::SettingsWindow();
    Loop().Advance(2 * kTick);
    EXPECT_EQ(w.usesame.Text(), "No");
    // In step: the timer stays enabled but wakes the program no more.
    EXPECT_TRUE(w.Timer1.Enabled());
    EXPECT_TRUE(w.Timer1.Resting());
    EXPECT_EQ(Loop().MsUntilNextTick(), -1);

    // usesame and check1 are the expected values one tick after change runs.
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* usesame; // after the next tick
        int check1;
    };
    const Step steps[] = {
        {"tick the box", [&] { w.Check1.UserClick(); }, "Yes", 1},
        {"grey box", [&] { w.Check1.SetValue(2); }, "Yes", 2},
        {"clear box", [&] { w.Check1.SetValue(0); }, "No", 0},
        {"usesame written elsewhere", [&] { w.usesame.SetText("Yes"); }, "No", 0},
        {"tick the box again", [&] { w.Check1.UserClick(); }, "Yes", 1},
        {"target MP3 while ticked", [&] { w.saveMP3.Click(); }, "No", 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Loop().Advance(kTick);
        EXPECT_EQ(w.usesame.Text(), step.usesame);
        EXPECT_EQ(w.Check1.Value(), step.check1);
        // A second tick shows the timer back at rest once in step again.
        Loop().Advance(kTick);
        EXPECT_TRUE(w.Timer1.Resting());
    }
    // Of the six steps only the MP3 one raises the refusal.
    EXPECT_EQ(dialogs.CountTitled("Can not use this option"), 1u);
}

// The scripted box stays open for 50 ticks, and the timer keeps ticking under it. Across 100 ticks
// it must not show the refusal a second time.
TEST_F(SettingsTest, singleSongOption_refusedForMP3_oneMessageWhileBoxOpenOver50Ticks) {
    auto& w = settings::SettingsWindow();
    w.saveMP3_Click();
    dialogs.Then(MsgResult::OK, 50 * kTick); // the box stays open for 50 ticks
    w.Check1.UserClick();
    Loop().Advance(100 * kTick);
    EXPECT_EQ(dialogs.CountTitled("Can not use this option"), 1u);
    EXPECT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Information);
    // The refusal text ends in 'n', with no closing full stop.
    EXPECT_EQ(dialogs.Shown()[0].text.back(), 'n'); // no closing full stop
    EXPECT_EQ(w.Check1.Value(), 0);
    EXPECT_EQ(w.usesame.Text(), "No");
}

// With usesame already "Yes", picking MP3 is refused on the following tick, which clears the box
// and usesame.
TEST_F(SettingsTest, choosingMP3_whileTicked_refusesOnNextTick) {
    auto& w = settings::SettingsWindow();
    w.Check1.UserClick();
    Loop().Advance(kTick);
    EXPECT_EQ(w.usesame.Text(), "Yes");
    w.saveMP3.Click();
    Loop().Advance(kTick);
    EXPECT_EQ(dialogs.CountTitled("Can not use this option"), 1u);
    EXPECT_EQ(w.Check1.Value(), 0);
    EXPECT_EQ(w.usesame.Text(), "No");
}

// Choosing a target changes only the window. Closing unloads it, and the next window reads Notes
// back from the file.
TEST_F(SettingsTest, targetChosenAndWindowClosedWithoutSaving_readsStoredTarget) {
    WriteBytes(SetFile(), SettingsFile("Notes", "No", 0, ""));
    settings::SettingsWindow().saveContacts.Click();
    EXPECT_EQ(settings::SettingsWindow().saveLyricsTo.Text(), "Contacts");
    settings::SettingsWindow().UserClose();
    EXPECT_FALSE(settings::SettingsWindowLoaded());
    EXPECT_EQ(settings::SettingsWindow().saveLyricsTo.Text(), "Notes");
}

// Label17 saves. The second save is made to fail, yet "Settings Saved" is still counted.
TEST_F(SettingsTest, saveSettings_storesAndAlwaysConfirms) {
    auto& w = settings::SettingsWindow();
    w.saveContacts.Click();
    w.Label17.Click();
    EXPECT_EQ(dialogs.CountTitled("Settings Saved"), 1u);
    EXPECT_NE(ReadBytes(SetFile()).find("Contacts"), std::string::npos);

    // A folder under the replacement copy's name blocks the save, and Abort answers the dialog
    // that follows.
    std::filesystem::create_directories(programFolder / platform::fs::kReplacementCopyName);
    dialogs.Then(MsgResult::Abort);
    w.Label17.Click();
    EXPECT_EQ(dialogs.CountTitled("Settings Saved"), 2u); // also after an abandoned save
}

// SetDrive copies the drive into ipodlocationbackup at once without writing settings.set.
TEST_F(SettingsTest, changingDrive_updatesStoredCopyAtOnceButNotTheFile) {
    MapDrive("e:", temp / "e");
    auto& w = settings::SettingsWindow();
    w.ipodlocation.SetDrive("e:");
    EXPECT_EQ(w.ipodlocationbackup.Text(), "e:");
    EXPECT_FALSE(std::filesystem::exists(SetFile()));
}

// Refresh reads the drive map again, so the list grows from 1 to 2 while c: stays selected.
TEST_F(SettingsTest, refresh_listsNewDriveAndConfirms) {
    auto& w = settings::SettingsWindow();
    EXPECT_EQ(w.ipodlocation.ListCount(), 1);
    MapDrive("e:", temp / "e");
    w.refreshLbl.Click();
    EXPECT_EQ(w.ipodlocation.ListCount(), 2);
    EXPECT_EQ(w.ipodlocation.Drive(), "c:");
    EXPECT_EQ(dialogs.CountTitled("Drives Refreshed"), 1u);
}

// Command1 hides Frame1 and sets the window width to 5400.
TEST_F(SettingsTest, closeMessage_hidesPanelAndNarrowsWindow) {
    auto& w = settings::SettingsWindow();
    w.Command1.Click();
    EXPECT_FALSE(w.Frame1.Visible());
    EXPECT_EQ(w.Width(), 5400);
}
