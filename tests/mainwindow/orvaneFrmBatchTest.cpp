// The batch search against the stand-in service: the queue pairing of SyncUrlList with the
// front run of songLocation2, the boxes before any request, the refusal of a second batch
// and the dispatch on the delivery target.
#include "SongPageFixture.h"

#include "support/StandIn.h"

#include <gmock/gmock.h>

#include <map>

using namespace platform;
using mainwindow::orvaneFrm;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class BatchTest : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        SongPageTest::SetUp();
        site.Configure();
    }
    // Writes the target into the settings window's saveLyricsTo text as given; the dispatch test
    // shows that "notes" does not match "Notes".
    void Target(const std::string& target) {
        settings::SettingsWindow().saveLyricsTo.SetText(target);
    }
    // Counts only logged requests that contain "/api_search.php", so any other request in the log
    // is not counted. For example, a log with one search line and one other line gives 1.
    int SearchRequests() const {
        int n = 0;
        for (const auto& r : site.RequestLog()) {
            n += r.find("/api_search.php") != std::string::npos ? 1 : 0;
        }
        return n;
    }
    testsupport::StandIn site;
};

// Songs of the stand-in service (hits) and one it does not know (a miss).
demoipod::DbSong Hit(const std::string& name) {
    // Maps a short name to artist and title; at() throws std::out_of_range for any name not in the
    // table, so Hit accepts only these four. The name also becomes the song's location id.
    static const std::map<std::string, std::pair<std::string, std::string>> songs = {
        {"GRAC", {"John Newton", "Amazing Grace"}},
        {"SWIN", {"Traditional", "Swing Low"}},
        {"AULD", {"Robert Burns", "Auld Lang Syne"}},
        {"SHEN", {"Traditional", "Shenandoah"}},
    };
    const auto& s = songs.at(name);
    return testsupport::SongPageTest::Song(s.first, s.second, name);
}
// Appending the name keeps the titles of several misses apart, as in MIS1 and MIS2.
demoipod::DbSong Miss(const std::string& name) {
    return testsupport::SongPageTest::Song("Nobody Known", "No Such Song " + name, name);
}

// One table row: songs already waiting from an earlier batch, the songs listed and checked, and
// the two lists expected after the search.
struct PairingCase {
    const char* what;
    std::vector<std::string> queuedBefore; // ids left by an earlier batch, locations "Q<id>"
    std::vector<demoipod::DbSong> selected;
    std::vector<std::string> queue;     // SyncUrlList after the search
    std::vector<std::string> locations; // songLocation2 after the search
};

} // namespace

// Each hit adds its queue id to SyncUrlList and its location to songLocation2, and a miss adds to
// neither, so index i of one list still names the song at index i of the other.
TEST_F(BatchTest, search_queuesFirstHitsBesideTheirLocations_missesDropOut) {
    // Short alias so the case table stays readable.
    const auto L = [](const char* name) { return Location(name); };
    const std::vector<PairingCase> cases = {
        {"miss in the middle",
         {},
         {Hit("GRAC"), Miss("MISS"), Hit("SWIN")},
         {"k3x ", "sw1 "},
         {L("GRAC"), L("SWIN")}},
        {"miss at the front", {}, {Miss("MISS"), Hit("SHEN")}, {"sh4 "}, {L("SHEN")}},
        {"miss at the end",
         {},
         {Hit("AULD"), Hit("GRAC"), Miss("MISS")},
         {"al9 ", "k3x "},
         {L("AULD"), L("GRAC")}},
        {"queued before, both new hit",
         {"q1", "q2"},
         {Hit("GRAC"), Hit("SHEN")},
         {"q1", "q2", "k3x ", "sh4 "},
         {"Qq1", "Qq2", L("GRAC"), L("SHEN")}},
        {"queued before, only the second new hits",
         {"q1", "q2"},
         {Miss("MISS"), Hit("SHEN")},
         {"q1", "q2", "sh4 "},
         {"Qq1", "Qq2", L("SHEN")}},
        {"queued before, only the first new hits",
         {"q1", "q2"},
         {Hit("GRAC"), Miss("MISS")},
         {"q1", "q2", "k3x "},
         {"Qq1", "Qq2", L("GRAC")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset gives each case a fresh window, so queue entries and locations from the previous
        // case do not carry over.
        FormInstance<orvaneFrm>::Reset();
        dialogs.Clear();
        Target("none"); // no delivery: the queue stays as the search leaves it
        // The queued pairs go in after listing and before the click, at the front of both lists,
        // as an earlier batch would leave them.
        auto& m = ListSongs(c.selected);
        for (const auto& id : c.queuedBefore) {
            m.SyncUrlList.AddItem(id);
            m.songLocation2.AddItem("Q" + id);
        }
        // Checking every row builds the selection that the click sends to the search.
        for (int row = 0; row < m.ipodSongs.Count(); ++row) {
            m.ipodSongs.UserToggleCheck(row);
        }
        m.iPodMiniBoxSyncList_Click();
        // Example "miss in the middle": GRAC, MISS, SWIN gives queue {"k3x ", "sw1 "} and
        // locations {GRAC, SWIN}. Queued entries stay ahead of the new ones.
        EXPECT_EQ(m.SyncUrlList.Items(), c.queue);
        EXPECT_EQ(m.songLocation2.Items(), c.locations);
        // After the search the selection is empty and no row stays checked, whether each song was
        // a hit or a miss.
        EXPECT_THAT(m.syncListAddress.Items(), IsEmpty());
        for (int row = 0; row < m.ipodSongs.Count(); ++row) {
            EXPECT_FALSE(m.ipodSongs.Item(row).checked) << row;
        }
        EXPECT_EQ(m.syncStatus.Caption(), "Click the iPod to download lyrics");
    }
}

// The artist comes before the song title, and both are percent-encoded: the space becomes %20 and
// "&" becomes %26. The log shows the auth value as "***".
TEST_F(BatchTest, search_sendsEncodedSongQueryAfterArtist) {
    auto& m = ListSongs({Song("Simon & Garfunkel", "The Boxer", "BOXR")});
    m.ipodSongs.UserToggleCheck(0);
    // The log is cleared after listing, so ElementsAre matches exactly the one request of this
    // batch.
    site.ClearLog();
    Target("MP3");
    m.iPodMiniBoxSyncList_Click();
    EXPECT_THAT(site.RequestLog(),
                ElementsAre("GET /api_search.php?auth=***&artist=Simon%20%26%20Garfunkel"
                            "&songtitle=The%20Boxer"));
}

// Both cases show a first box before any request. A second, critical box then explains why the
// batch stops.
TEST_F(BatchTest, boxesBeforeAnyRequest_noticeFirstThenNoIPodOrNothingSelected) {
    struct Case {
        const char* what;
        bool iPodThere;
        bool select;
        std::vector<std::string> boxes;
        std::string lastText;
    };
    const std::vector<Case> cases = {
        {"nothing selected",
         true,
         false,
         {"Syncing Begining", "Please check up to 10 songs..."},
         "You have not selected any song lyrics to be put on your iPod."},
        {"no iPod", false, true, {"Syncing Begining", "No iPod found"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FormInstance<orvaneFrm>::Reset();
        // The database is written, and the songs listed, before the file is removed, so in the
        // no-iPod case the rows exist but the device is gone at the time of the click.
        WriteDatabase({Hit("GRAC")});
        auto& m = ListSongs({Hit("GRAC")});
        if (c.select) {
            m.ipodSongs.UserToggleCheck(0);
        }
        if (!c.iPodThere) {
            std::filesystem::remove(ipod / "iPod_Control" / "iTunes" / "iTunesDB");
        }
        // Clearing here leaves only the boxes raised by the click for Titles() to check.
        dialogs.Clear();
        site.ClearLog();
        m.iPodMiniBoxSyncList_Click();
        EXPECT_EQ(Titles(), c.boxes);
        EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Information);
        EXPECT_EQ(dialogs.Shown()[0].text.substr(dialogs.Shown()[0].text.size() - 9),
                  "your iPod"); // no full stop
        EXPECT_EQ(dialogs.Shown()[1].icon, MsgIcon::Critical);
        if (!c.lastText.empty()) {
            EXPECT_EQ(dialogs.Shown()[1].text, c.lastText);
        } else {
            // In the no-iPod case only the last six characters of the text are compared.
            EXPECT_EQ(dialogs.Shown()[1].text.substr(dialogs.Shown()[1].text.size() - 6), "34991d");
        }
        // No search request goes out in either case. The selection and the check mark stay as they
        // were, so a later click can try again.
        EXPECT_EQ(SearchRequests(), 0);
        EXPECT_EQ(m.syncListAddress.ListCount(), c.select ? 1 : 0);
        EXPECT_EQ(m.ipodSongs.Item(0).checked, c.select);
    }
}

// While the first batch shows its "Syncing Begining" box, a second click is made from inside the
// dialog hook.
TEST_F(BatchTest, clickWhileBatchRuns_startsNothing_laterClickRunsAgain) {
    auto& m = ListSongs({Hit("GRAC"), Hit("SHEN")});
    m.ipodSongs.UserToggleCheck(0);
    Target("MP3");
    int clicksMeanwhile = 0;
    dialogs.SetOnShow([&](const MessageBoxRequest& box) {
        // The counter makes the hook fire once. Without it, the later batch's own box would
        // trigger another nested click.
        if (box.title == "Syncing Begining" && clicksMeanwhile == 0) {
            ++clicksMeanwhile;
            EXPECT_TRUE(m.BatchRunning());
            m.iPodMiniBoxSyncList_Click();
        }
    });
    m.iPodMiniBoxSyncList_Click();
    // Only one box and one request: the nested click started nothing.
    EXPECT_EQ(dialogs.CountTitled("Syncing Begining"), 1u);
    EXPECT_EQ(SearchRequests(), 1);
    EXPECT_FALSE(m.BatchRunning());

    // Checks row 1 so that the later click has a song to search.
    m.ipodSongs.UserToggleCheck(1);
    m.iPodMiniBoxSyncList_Click();
    EXPECT_EQ(dialogs.CountTitled("Syncing Begining"), 2u);
    EXPECT_EQ(SearchRequests(), 2);
}

// The status line and the files written depend on the delivery target. Only exact "Notes" and
// "Contacts" write a file.
TEST_F(BatchTest, dispatch_statusLineNamesTargetThenDeliveryRuns) {
    struct Case {
        const char* target;
        std::string status;
        bool noteWritten;
        bool cardWritten;
    };
    const std::vector<Case> cases = {
        {"Notes", "Downloaded Shenandoah by Traditional to your iPod.", true, false},
        {"Contacts", "Downloaded Shenandoah by Traditional to your iPod.", false, true},
        // The song's file is missing: the end line says so.
        {"MP3",
         "Lyric Download Complete. Not stored: 1 of 1 song; the last: Shenandoah by "
         "Traditional; the file is missing.",
         false, false},
        {"notes", "Click the iPod to download lyrics", false, false}, // compared exactly
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        FormInstance<orvaneFrm>::Reset();
        // Removing both delivery folders keeps a file from the previous case from passing this
        // one. remove_all on a missing path does not fail.
        std::filesystem::remove_all(ipod / "Notes" / "Lyrics");
        std::filesystem::remove_all(ipod / "Contacts" / "lyrics");
        Target(c.target);
        auto& m = ListSongs({Hit("SHEN")});
        m.ipodSongs.UserToggleCheck(0);
        m.iPodMiniBoxSyncList_Click();
        EXPECT_EQ(m.syncStatus.Caption(), c.status);
        // A note file appears only for "Notes", and a card file only for "Contacts".
        EXPECT_EQ(
            std::filesystem::exists(ipod / "Notes" / "Lyrics" / "Traditional" / "Shenandoah.txt"),
            c.noteWritten);
        EXPECT_EQ(std::filesystem::exists(ipod / "Contacts" / "lyrics" / "Traditional" /
                                          "Shenandoah.vcf"),
                  c.cardWritten);
    }
}

// With no hits, a Notes delivery reports a failed connection. The checks are cleared and no
// location is left.
TEST_F(BatchTest, everySongWithoutHit_marksClearedDeliveryReportsEmptyQueue) {
    Target("Notes");
    auto& m = ListSongs({Miss("MIS1"), Miss("MIS2")});
    m.ipodSongs.UserToggleCheck(0);
    m.ipodSongs.UserToggleCheck(1);
    m.iPodMiniBoxSyncList_Click();
    EXPECT_THAT(Titles(), ElementsAre("Get Songs Off iPod", "Syncing Begining",
                                      "Could not establish connection"));
    EXPECT_FALSE(m.ipodSongs.Item(0).checked || m.ipodSongs.Item(1).checked);
    EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
    EXPECT_EQ(m.syncStatus.Caption(), "Downloading lyrics to iPod (Notes)");
}
