// The batch deliveries to Notes and Contacts against a stand-in service with songs of this
// test's own: skipped songs, the stop at a missing Notes or Contacts folder and the songs it
// leaves queued, a short card after a long one, the status line, the empty queue.
#include "SongPageFixture.h"

#include "mainwindow/LyricsNote.h"
#include "platform/Failure.h"
#include "support/StandIn.h"

#include <gmock/gmock.h>

#include <memory>
#include <sstream>

using namespace platform;
using mainwindow::orvaneFrm;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::string kLongLyric = [] {
    std::string s;
    while (s.size() < 5000) {
        s += "long line of the first song ";
    }
    return s.substr(0, 5000);
}();
const std::string kShortLyric = std::string(300, 's');

class BatchDeliveryTest : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        SongPageTest::SetUp();
        site = std::make_unique<testsupport::StandIn>(testsupport::StandInSongData(
            temp / "songs", {{"one", "Band  Name", "First", "first lyric"},
                             {"two", "Band  Name", "Second", "second lyric"},
                             {"thr", "Other", "Third", "third lyric"},
                             {"lng", "Long Artist", "Long Song", kLongLyric},
                             {"sht", "Short Artist", "Short Song", kShortLyric}}));
        site->Configure();
    }

    // Queues lyrics ids with locations "L<id>", as a batch search leaves them.
    orvaneFrm& Queue(const std::vector<std::string>& ids) {
        auto& m = mainwindow::MainWindow();
        for (const auto& id : ids) {
            m.SyncUrlList.AddItem(id);
            m.songLocation2.AddItem("L" + id);
        }
        return m;
    }
    void Run(orvaneFrm& m, bool notes) {
        if (notes) {
            m.NotesCMD_Click();
        } else {
            m.LyricsCmd_Click();
        }
    }
    std::filesystem::path File(bool notes, const std::string& artist,
                               const std::string& title) const {
        return notes ? ipod / "Notes" / "Lyrics" / artist / (title + ".txt")
                     : ipod / "Contacts" / "lyrics" / artist / (title + ".vcf");
    }

    std::unique_ptr<testsupport::StandIn> site;
};

} // namespace

TEST_F(BatchDeliveryTest, secondSongWithoutLyrics_skippedOthersWrittenListsEmpty) {
    for (const bool notes : {true, false}) {
        SCOPED_TRACE(notes ? "Notes" : "Contacts");
        FormInstance<orvaneFrm>::Reset();
        dialogs.Clear();
        auto& m = Queue({"one", "nope", "thr"});
        m.syncStatus.SetCaption(notes ? "Downloading lyrics to iPod (Notes)"
                                      : "Downloading lyrics to iPod (Contacts)");
        Run(m, notes);
        // The lyrics root is new: its notice, once, on the first song.
        EXPECT_THAT(Titles(), ElementsAre("Orvane"));
        EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Information);
        // Blank pairs go from the artist: folder, file and status line alike.
        EXPECT_TRUE(std::filesystem::exists(File(notes, "BandName", "First")));
        EXPECT_TRUE(std::filesystem::exists(File(notes, "Other", "Third")));
        EXPECT_EQ(m.syncStatus.Caption(), "Downloaded Third by Other to your iPod.");
        EXPECT_THAT(m.SyncUrlList.Items(), IsEmpty());
        EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
        EXPECT_THAT(m.syncListAddress.Items(), IsEmpty());
        const std::string written = testsupport::ReadBytes(File(notes, "BandName", "First"));
        EXPECT_NE(written.find("BandName"), std::string::npos);
        EXPECT_NE(written.find("first lyric"), std::string::npos);
    }
    // A batch note carries the link line that plays the song.
    EXPECT_NE(testsupport::ReadBytes(File(true, "Other", "Third"))
                  .find(mainwindow::ListenLink("Other", "Third")),
              std::string::npos);
}

TEST_F(BatchDeliveryTest, twoSongsOneArtist_oneFolderTwoFiles) {
    auto& m = Queue({"one", "two"});
    m.NotesCMD_Click();
    EXPECT_TRUE(std::filesystem::exists(File(true, "BandName", "First")));
    EXPECT_TRUE(std::filesystem::exists(File(true, "BandName", "Second")));
    EXPECT_EQ(dialogs.Count(), 1u);
}

TEST_F(BatchDeliveryTest, folderMissing_stopsAtFirstSongRestStayQueuedAndGoFirstNextTime) {
    struct Case {
        bool notes;
        std::string title;
        std::string codeEnd;
    };
    const std::vector<Case> cases = {{true, "No iPod Notes folder found", "Error code #812zz"},
                                     {false, "No iPod found", "Message code: 3839c"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        FormInstance<orvaneFrm>::Reset();
        FormInstance<settings::settings>::Reset();
        dialogs.Clear();
        const auto folder = ipod / (c.notes ? "Notes" : "Contacts");
        std::filesystem::remove_all(folder);
        auto& m = Queue({"one", "two", "thr"});
        m.syncStatus.SetCaption("before");
        Run(m, c.notes);
        ASSERT_THAT(Titles(), ElementsAre(c.title));
        EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
        const std::string& text = dialogs.Shown()[0].text;
        EXPECT_EQ(text.substr(text.size() - c.codeEnd.size()), c.codeEnd);
        EXPECT_THAT(m.SyncUrlList.Items(), ElementsAre("two", "thr"));
        EXPECT_THAT(m.songLocation2.Items(), ElementsAre("Ltwo", "Lthr"));
        EXPECT_EQ(m.syncStatus.Caption(), "before");

        // The next batch, with a song of its own, delivers the two left first.
        std::filesystem::create_directories(folder);
        WriteDatabase({Song("Short Artist", "Short Song", "SHRT")});
        settings::SettingsWindow().saveLyricsTo.SetText(c.notes ? "Notes" : "Contacts");
        dialogs.Then(MsgResult::Yes);
        m.songsPic_Click();
        m.ipodSongs.UserToggleCheck(0);
        EXPECT_THAT(m.songLocation2.Items(), ElementsAre("Ltwo", "Lthr", Location("SHRT")));
        m.iPodMiniBoxSyncList_Click();
        EXPECT_TRUE(std::filesystem::exists(File(c.notes, "BandName", "Second")));
        EXPECT_TRUE(std::filesystem::exists(File(c.notes, "Other", "Third")));
        EXPECT_TRUE(std::filesystem::exists(File(c.notes, "Short Artist", "Short Song")));
        EXPECT_FALSE(std::filesystem::exists(File(c.notes, "BandName", "First")));
        EXPECT_EQ(m.syncStatus.Caption(), "Downloaded Short Song by Short Artist to your iPod.");
        EXPECT_THAT(m.SyncUrlList.Items(), IsEmpty());
        EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
    }
}

TEST_F(BatchDeliveryTest, shortCardAfterLongOne_holdsOnlyItsOwnText) {
    auto& m = Queue({"lng", "sht"});
    m.LyricsCmd_Click();
    std::istringstream card(testsupport::ReadBytes(File(false, "Short Artist", "Short Song")));
    std::vector<std::string> parts; // the twelve lines of lyrics parts
    for (std::string line; std::getline(card, line);) {
        if (line.rfind("ORG:", 0) == 0 && parts.size() < 12) {
            parts.push_back(line.substr(4, line.size() - 5)); // without "ORG:" and the CR
        }
    }
    ASSERT_EQ(parts.size(), 12u);
    EXPECT_EQ(parts[0].substr(0, 300), kShortLyric);
    for (std::size_t k = 1; k < 12; ++k) {
        EXPECT_EQ(parts[k], "") << k;
    }
    const std::string longCard = testsupport::ReadBytes(File(false, "Long Artist", "Long Song"));
    EXPECT_NE(longCard.find("ORG:" + kLongLyric.substr(1900, 100)), std::string::npos);
}

TEST_F(BatchDeliveryTest, emptyQueueOrNoIPod_oneBoxListsUnchanged) {
    struct Case {
        bool notes;
        bool iPodThere;
        std::string title;
    };
    const std::vector<Case> cases = {
        {true, true, "Could not establish connection"},
        {false, true, "Could not establish connection"},
        {true, false, "No iPod found"},
        {false, false, "No iPod found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + (c.notes ? " notes" : " contacts"));
        FormInstance<orvaneFrm>::Reset();
        dialogs.Clear();
        auto& m = mainwindow::MainWindow();
        const auto db = ipod / "iPod_Control" / "iTunes" / "iTunesDB";
        if (c.iPodThere) {
            testsupport::WriteBytes(db, "");
        } else {
            std::filesystem::remove(db);
            Queue({"one"});
        }
        m.songLocation2.AddItem("selected");
        const auto queueBefore = m.SyncUrlList.Items();
        const auto locationsBefore = m.songLocation2.Items();
        Run(m, c.notes);
        ASSERT_THAT(Titles(), ElementsAre(c.title));
        EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
        if (c.iPodThere) {
            EXPECT_EQ(dialogs.Shown()[0].text,
                      "I could not retrieve the lyrics address on the web. There may be a "
                      "problem with our lyrics webserver. Please try again later..");
        } else {
            EXPECT_NE(dialogs.Shown()[0].text.find("34991b"), std::string::npos);
        }
        EXPECT_EQ(m.SyncUrlList.Items(), queueBefore);
        EXPECT_EQ(m.songLocation2.Items(), locationsBefore);
    }
}

TEST_F(BatchDeliveryTest, noteCannotBeWritten_runEndsSilentlyAtThatSongRestQueued) {
    // A folder where the note file would go: the file cannot take its name.
    std::filesystem::create_directories(ipod / "Notes" / "Lyrics" / "Other" / "Third.txt");
    auto& m = Queue({"one", "thr", "two"});
    EXPECT_THROW(m.NotesCMD_Click(), std::exception);
    EXPECT_TRUE(std::filesystem::exists(File(true, "BandName", "First")));
    EXPECT_EQ(m.syncStatus.Caption(), "Downloaded First by BandName to your iPod.");
    EXPECT_THAT(m.SyncUrlList.Items(), ElementsAre("two"));
    EXPECT_THAT(m.songLocation2.Items(), ElementsAre("Ltwo"));
    EXPECT_EQ(dialogs.Count(), 0u);
    EXPECT_FALSE(m.Busy());
}
