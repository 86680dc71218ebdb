// The whole texts of the song page's questions, the batch's notice, the boxes of the batch to
// Notes and Contacts that stop a run, and the batch status line for Contacts: text, title,
// buttons and icon, each provoked as a user meets it.
#include "SongPageFixture.h"

#include "support/StandIn.h"

#include <gmock/gmock.h>

#include <functional>

using namespace platform;
using mainwindow::orvaneFrm;

namespace {

// Adds site to the song page fixture; SetUp configures it once the base fixture is set up, before
// any case runs.
class BatchTextsTest : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        SongPageTest::SetUp();
        site.Configure();
    }
    testsupport::StandIn site;
};

// One text a user can meet: how to bring it up and the box or status line expected.
struct TextCase {
    const char* name;
    // Brings the text up, as a user does.
    std::function<void(orvaneFrm&)> provoke;
    // The box expected (title, buttons, icon, text); an empty title: the text is the batch
    // status line's after provoke.
    std::string title;
    MsgButtons buttons;
    MsgIcon icon;
    std::string text;
};

} // namespace

// Each case starts from new main and settings windows, no shown boxes and a new iPod folder, so
// nothing left by one case shows in the next.
TEST_F(BatchTextsTest, questionsNoticeStopBoxesAndStatusLine_wholeTexts) {
    const auto song = Song("Traditional", "Shenandoah", "SHEN"); // the stand-in knows it
    const auto unknown = Song("Nobody Known", "No Such Song", "MISS");
    // Fills SyncUrlList and songLocation2 with one entry each, for the two cases that click the
    // Notes and Contacts buttons directly.
    const auto queueOneSong = [](orvaneFrm& m) {
        m.SyncUrlList.AddItem("sh4 ");
        m.songLocation2.AddItem(Location("SHEN"));
    };
    const std::vector<TextCase> cases = {
        {"get songs off iPod",
         [&](orvaneFrm& m) {
             // With a database written and no songs listed, the click asks to get songs; answering
             // No ends it after that box.
             WriteDatabase({song});
             // Queues No as the answer to the next box.
             dialogs.Then(MsgResult::No);
             m.songsPic_Click();
         },
         "Get Songs Off iPod", MsgButtons::YesNo, MsgIcon::Question,
         "Would you like to retrieve the songs off of your iPod? Depending on the speed of your "
         "computer, this process might take upto 1 minute. Continue?"},
        {"sync again",
         [&](orvaneFrm&) {
             // Songs already listed turn the same click into the Sync Again question.
             auto& m = ListSongs({song});
             dialogs.Then(MsgResult::No);
             m.songsPic_Click();
         },
         "Sync Again?", MsgButtons::YesNo, MsgIcon::Question,
         "You have already retrieved songs from your iPod. Would you like to clear the current "
         "list and get the songs off of your iPod again?"},
        {"syncing begining",
         [&](orvaneFrm&) {
             auto& m = ListSongs({song});
             // Checks the listed song, so the sync list click has a selection to work on.
             m.ipodSongs.UserToggleCheck(0);
             m.iPodMiniBoxSyncList_Click();
         },
         "Syncing Begining", MsgButtons::OK, MsgIcon::Information,
         "Orvane will now begin downloading the lyrics to the songs you have selected to your "
         "iPod. This process may take a few minutes depending on things such as your internet "
         "connection and computer speed. Please do not disconnect your iPod"},
        {"no Notes folder",
         [&](orvaneFrm& m) {
             // With Notes gone, the batch to Notes stops at its box.
             std::filesystem::remove_all(ipod / "Notes");
             queueOneSong(m);
             m.NotesCMD_Click();
         },
         "No iPod Notes folder found", MsgButtons::OK, MsgIcon::Critical,
         "Sorry, but I could not find the Notes folder on your iPod. It is a strong possibility "
         "that your iPod does not support the Notes feature. Please go to settings and change "
         "your Save Lyrics To option to the \"Contacts\" section. Error code #812zz"},
        {"no Contacts folder",
         [&](orvaneFrm& m) {
             // With Contacts gone, the batch to Contacts stops at a box titled No iPod found.
             std::filesystem::remove_all(ipod / "Contacts");
             queueOneSong(m);
             m.LyricsCmd_Click();
         },
         "No iPod found", MsgButtons::OK, MsgIcon::Critical,
         "Sorry, but there was no iPod detected. Please make sure you have selected the correct "
         "iPod drive (in Settings) and that it is connected to your computer in disk mode. "
         "Message code: 3839c"},
        {"status line of the batch to Contacts",
         [&](orvaneFrm&) {
             // Chooses Contacts as the save target before the songs are listed, so the batch shows
             // its Contacts status line.
             settings::SettingsWindow().saveLyricsTo.SetText("Contacts");
             auto& m = ListSongs({unknown}); // no hit: the delivery finds its queue empty
             m.ipodSongs.UserToggleCheck(0);
             m.iPodMiniBoxSyncList_Click();
         },
         "", MsgButtons::OK, MsgIcon::None, "Downloading lyrics to iPod (Contacts)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormInstance<orvaneFrm>::Reset();
        FormInstance<settings::settings>::Reset();
        // Drops the boxes shown by the previous case.
        dialogs.Clear();
        std::filesystem::remove_all(ipod);
        ipod = MakeIPodFolder("ipod");
        auto& m = mainwindow::MainWindow();

        c.provoke(m);

        // An empty title means the case ends in the status line, not in a box.
        if (c.title.empty()) {
            EXPECT_EQ(mainwindow::MainWindow().syncStatus.Caption(), c.text);
            continue;
        }
        // Exactly one box carries the title; other boxes the case shows are not checked.
        ASSERT_EQ(dialogs.CountTitled(c.title), 1u);
        for (const auto& box : dialogs.Shown()) {
            if (box.title == c.title) {
                EXPECT_EQ(box.text, c.text);
                EXPECT_EQ(box.buttons, c.buttons);
                EXPECT_EQ(box.icon, c.icon);
            }
        }
    }
}
