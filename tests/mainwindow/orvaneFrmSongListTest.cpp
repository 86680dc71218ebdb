// The "Songs on iPod" page: listing the iPod's database, the sync selection built from the
// user's check marks (limit, duplicates, unchecking), "Sync Again?" and the count line.
#include "SongPageFixture.h"

#include "mainwindow/SongQuery.h"
#include "platform/forms/EventLoop.h"

#include <gmock/gmock.h>

using namespace platform;
using mainwindow::orvaneFrm;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Fixture for the song page, with helpers that read the count line and the selection's part of
// songLocation2.
class SongListTest : public testsupport::SongPageTest {
protected:
    // The count line as the timer shows it 100 ms later.
    std::string CountLine(orvaneFrm& m) {
        // Advancing the loop 100 ms lets the timer refresh the count line before it is read.
        Loop().Advance(100);
        return m.ipodsongscount.Caption();
    }
    // The selection's run of songLocation2 (behind the queued songs' locations).
    static std::vector<std::string> SelectionLocations(const orvaneFrm& m) {
        // songLocation2 holds the queued songs' locations first, one for each SyncUrlList entry,
        // then the selection's. For example, {queued, S1, S3} with one queued entry gives {S1,
        // S3}. std::min keeps the start iterator inside the list when it has fewer items than the
        // queue.
        const auto& all = m.songLocation2.Items();
        const auto queued = static_cast<std::size_t>(m.SyncUrlList.ListCount());
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(queued, all.size())), all.end()};
    }
};

} // namespace

// Spaces become %20, "&" becomes %26 and "=" becomes %3D. Two empty strings still give
// "&songtitle=", and letter case is kept, so "abba" and "ABBA" give different queries.
TEST_F(SongListTest, songQuery_encodesArtistAndTitle_caseKept) {
    EXPECT_EQ(mainwindow::SongQuery("Simon & Garfunkel", "A=B c"),
              "Simon%20%26%20Garfunkel&songtitle=A%3DB%20c");
    EXPECT_EQ(mainwindow::SongQuery("", ""), "&songtitle=");
    EXPECT_NE(mainwindow::SongQuery("abba", "Song"), mainwindow::SongQuery("ABBA", "Song"));
}

// Listing first asks a Yes/No question. Each row shows the title with the artist as a sub-item.
// iPodList and songLocation1 follow the database order, one entry per row, even for an empty
// artist and title.
TEST_F(SongListTest, listing_rowsQueriesAndLocationsInDatabaseOrder) {
    auto& m = ListSongs({Song("Traditional", "Shenandoah", "AAAA"),
                         Song("Simon & Garfunkel", "The Boxer", "BBBB"), Song("", "", "CCCC")});
    EXPECT_THAT(Titles(), ElementsAre("Get Songs Off iPod"));
    EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Question);
    EXPECT_EQ(dialogs.Shown()[0].buttons, MsgButtons::YesNo);
    ASSERT_EQ(m.ipodSongs.Count(), 3);
    EXPECT_EQ(m.ipodSongs.Item(1).text, "The Boxer");
    EXPECT_THAT(m.ipodSongs.Item(1).subItems, ElementsAre("Simon & Garfunkel"));
    EXPECT_THAT(Items(m.iPodList),
                ElementsAre("Traditional&songtitle=Shenandoah",
                            "Simon%20%26%20Garfunkel&songtitle=The%20Boxer", "&songtitle="));
    EXPECT_THAT(Items(m.songLocation1),
                ElementsAre(Location("AAAA"), Location("BBBB"), Location("CCCC")));
    EXPECT_TRUE(m.ipodSongsFrame.Visible());
    EXPECT_TRUE(m.iPodMiniBoxSyncList.Visible());
    EXPECT_TRUE(m.songsLbl.FontBold());
    EXPECT_FALSE(m.featuredLbl.FontBold());
    EXPECT_EQ(CountLine(m), "3 songs found on your iPod, 0 selected.");
}

// Answering No reads nothing: no rows, no database object, and the featured page comes to the
// front.
TEST_F(SongListTest, getSongsOffAnsweredNo_featuredPageNothingRead) {
    WriteDatabase(NumberedSongs(2));
    auto& m = mainwindow::MainWindow();
    m.ipodSongsFrame.SetVisible(true);
    dialogs.Then(MsgResult::No);
    m.songsPic_Click();
    EXPECT_EQ(m.ipodSongs.Count(), 0);
    EXPECT_FALSE(m.ipodSongsFrame.Visible());
    EXPECT_TRUE(m.featuredFrame.Visible());
    EXPECT_TRUE(m.featuredLbl.FontBold());
    EXPECT_EQ(m.iTunesDB(), nullptr);
}

// With an empty database, the sync picture is hidden and the count line stays empty.
TEST_F(SongListTest, emptyDatabase_noRowsPictureHiddenFeaturedPageInFront) {
    auto& m = ListSongs({});
    EXPECT_EQ(m.ipodSongs.Count(), 0);
    EXPECT_FALSE(m.iPodMiniBoxSyncList.Visible());
    EXPECT_FALSE(m.ipodSongsFrame.Visible());
    EXPECT_TRUE(m.featuredFrame.Visible());
    EXPECT_TRUE(m.featuredBrowser.Visible());
    EXPECT_TRUE(m.featuredLbl.FontBold());
    EXPECT_FALSE(m.songsLbl.FontBold());
    EXPECT_EQ(CountLine(m), "");
}

// Without the database file, a second box follows the question. Only its last five characters are
// compared.
TEST_F(SongListTest, noIPod_missingIPodBoxThenFeaturedPage) {
    std::filesystem::remove(ipod / "iPod_Control" / "iTunes" / "iTunesDB");
    auto& m = mainwindow::MainWindow();
    dialogs.Then(MsgResult::Yes);
    m.songsPic_Click();
    ASSERT_THAT(Titles(), ElementsAre("Get Songs Off iPod", "No iPod found"));
    EXPECT_EQ(dialogs.Shown()[1].text.substr(dialogs.Shown()[1].text.size() - 5), "74991");
    EXPECT_FALSE(m.ipodSongsFrame.Visible());
    EXPECT_TRUE(m.featuredFrame.Visible());
    EXPECT_TRUE(m.featuredLbl.FontBold());
    EXPECT_EQ(m.ipodSongs.Count(), 0);
}

// The selection follows the order of the checks, not the row order: checking row 2 and then row 0
// gives Song 3 before Song 1.
TEST_F(SongListTest, checks_buildSelectionInCheckOrder_statusLineBlueBold) {
    auto& m = ListSongs(NumberedSongs(4));
    m.ipodSongs.UserToggleCheck(2);
    m.ipodSongs.UserToggleCheck(0);
    EXPECT_THAT(Items(m.syncListAddress),
                ElementsAre("Artist%203&songtitle=Song%203", "Artist%201&songtitle=Song%201"));
    EXPECT_THAT(Items(m.songLocation2), ElementsAre(Location("S3"), Location("S1")));
    EXPECT_EQ(m.ipodSongs.SelectedIndex(), 0);
    EXPECT_EQ(m.syncStatus.Caption(), "Click the iPod to download lyrics");
    EXPECT_EQ(m.syncStatus.ForeColor(), mainwindow::kStatusBlue);
    EXPECT_TRUE(m.syncStatus.FontBold());
    EXPECT_EQ(CountLine(m), "4 songs found on your iPod, 2 selected.");

    // Unchecking takes the song's own pair out; checking it again puts it at the end.
    m.ipodSongs.UserToggleCheck(2);
    EXPECT_THAT(Items(m.syncListAddress), ElementsAre("Artist%201&songtitle=Song%201"));
    EXPECT_THAT(Items(m.songLocation2), ElementsAre(Location("S1")));
    EXPECT_EQ(m.syncStatus.Caption(), "Click the iPod to download lyrics");
    // Checking row 2 again appends S3 after S1 instead of restoring its old place.
    m.ipodSongs.UserToggleCheck(2);
    EXPECT_THAT(Items(m.songLocation2), ElementsAre(Location("S1"), Location("S3")));
}

// Fifteen checks are accepted. The sixteenth raises one critical box and leaves its row unchecked,
// and both lists stay at 15.
TEST_F(SongListTest, limit_sixteenthRefusedUncheckedUntilOneLeaves) {
    auto& m = ListSongs(NumberedSongs(17));
    for (int row = 0; row < 15; ++row) {
        m.ipodSongs.UserToggleCheck(row);
    }
    EXPECT_THAT(Titles(), ElementsAre("Get Songs Off iPod"));
    m.ipodSongs.UserToggleCheck(15);
    ASSERT_THAT(Titles(), ElementsAre("Get Songs Off iPod", "Download limit reached"));
    EXPECT_EQ(dialogs.Shown()[1].icon, MsgIcon::Critical);
    EXPECT_EQ(dialogs.Shown()[1].text,
              "There is a 15 lyric download limit. Please select 15 lyrics, Sync them to your "
              "iPod, and then select another 15.");
    EXPECT_FALSE(m.ipodSongs.Item(15).checked);
    EXPECT_EQ(m.syncListAddress.ListCount(), 15);
    EXPECT_EQ(m.songLocation2.ListCount(), 15);
    EXPECT_EQ(CountLine(m), "17 songs found on your iPod, 15 selected.");

    // Unchecking row 4 (S5) removes its query and its location, which makes room again. Row 15 is
    // then accepted, S16 goes to the end, and no second limit box appears.
    m.ipodSongs.UserToggleCheck(4); // the fifth leaves with its location
    EXPECT_EQ(m.syncListAddress.ListCount(), 14);
    EXPECT_EQ(
        std::count(m.songLocation2.Items().begin(), m.songLocation2.Items().end(), Location("S5")),
        0);
    m.ipodSongs.UserToggleCheck(15);
    EXPECT_EQ(m.syncListAddress.ListCount(), 15);
    EXPECT_EQ(m.songLocation2.Items().back(), Location("S16"));
    EXPECT_EQ(dialogs.CountTitled("Download limit reached"), 1u);
}

// Rows 0 and 1 build the same query. Checking the second one removes the shared entry instead of
// adding a duplicate, so both rows are checked and nothing is selected.
TEST_F(SongListTest, duplicateSongQuery_secondCheckRemovesTheSharedEntry) {
    auto& m = ListSongs(
        {Song("Band", "Song", "ONE1"), Song("Band", "Song", "TWO2"), Song("band", "Song", "LOW3")});
    m.ipodSongs.UserToggleCheck(0);
    EXPECT_THAT(Items(m.syncListAddress), ElementsAre("Band&songtitle=Song"));
    m.ipodSongs.UserToggleCheck(1); // same query: both rows checked, neither selected
    EXPECT_TRUE(m.ipodSongs.Item(0).checked && m.ipodSongs.Item(1).checked);
    EXPECT_THAT(Items(m.syncListAddress), IsEmpty());
    EXPECT_THAT(Items(m.songLocation2), IsEmpty());
    m.ipodSongs.UserToggleCheck(0); // clearing either selects the song again
    EXPECT_THAT(Items(m.songLocation2), ElementsAre(Location("ONE1")));
    // "band" differs from "Band" only in case, and that gives a separate entry.
    m.ipodSongs.UserToggleCheck(2); // letter case makes another song
    EXPECT_THAT(Items(m.syncListAddress),
                ElementsAre("Band&songtitle=Song", "band&songtitle=Song"));
}

// One pair stands queued and rows 0 and 2 are checked before songsPic_Click. The "Sync Again?" box
// comes first. No keeps the three rows and the selection. Yes lists again and empties the
// selection, but the queued location and SyncUrlList stay.
TEST_F(SongListTest, syncAgain_noKeepsEverything_yesEmptiesSelectionKeepsQueuedLocations) {
    struct Case {
        MsgResult answer;
        bool iPodThere;
        int rows;
        std::vector<std::string> songLocation2;
    };
    const std::vector<Case> cases = {
        {MsgResult::No, true, 3, {"queued", Location("S1"), Location("S3")}},
        {MsgResult::Yes, true, 2, {"queued"}},
        {MsgResult::Yes, false, 0, {"queued"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer == MsgResult::Yes ? "Yes" : "No");
        FormInstance<orvaneFrm>::Reset();
        auto& m = ListSongs(NumberedSongs(3));
        m.SyncUrlList.AddItem("k3x"); // left queued by an earlier batch, with its location
        m.songLocation2.AddItem("queued");
        m.ipodSongs.UserToggleCheck(0);
        m.ipodSongs.UserToggleCheck(2);
        // The database is rewritten with two songs after three were listed, so a new listing shows
        // as a row count of 2. With the file removed, Yes leaves no rows.
        WriteDatabase(NumberedSongs(2));
        if (!c.iPodThere) {
            std::filesystem::remove(ipod / "iPod_Control" / "iTunes" / "iTunesDB");
        }
        dialogs.Clear();
        dialogs.Then(c.answer);
        m.songsPic_Click();
        EXPECT_EQ(dialogs.Shown().front().title, "Sync Again?");
        EXPECT_EQ(m.ipodSongs.Count(), c.rows);
        EXPECT_EQ(m.iPodList.ListCount(), c.rows);
        EXPECT_EQ(m.songLocation1.ListCount(), c.rows);
        EXPECT_EQ(m.songLocation2.Items(), c.songLocation2);
        // The queued location is the only entry of songLocation2 without a query in
        // syncListAddress, hence the minus one.
        EXPECT_EQ(m.syncListAddress.ListCount(), static_cast<int>(c.songLocation2.size()) - 1);
        EXPECT_THAT(Items(m.SyncUrlList), ElementsAre("k3x"));
        EXPECT_EQ(m.ipodSongs.Count() > 0 && m.ipodSongs.Item(0).checked,
                  c.answer == MsgResult::No);
        EXPECT_EQ(SelectionLocations(m).size(), c.songLocation2.size() - 1);
    }
}

TEST_F(SongListTest, damagedCountAsLargeAsTheFile_warningNotMillionsOfRows) {
    WriteDatabase(NumberedSongs(2));
    const auto db = ipod / "iPod_Control" / "iTunes" / "iTunesDB";
    std::string bytes = testsupport::ReadBytes(db);
    // The count is set to the file's size in bytes, far more songs than the file could hold.
    const auto count = static_cast<std::int32_t>(bytes.size());
    // The song list's count (mhlt +8, at file offset 104 + 96 + 8) says as many songs as bytes.
    for (int i = 0; i < 4; ++i) {
        // Writes the count little-endian: byte i gets bits 8i to 8i+7. For example, a count of
        // 0x123 is written as 0x23, 0x01, 0, 0.
        bytes[208 + static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
    }
    testsupport::WriteBytes(db, bytes);
    auto& m = mainwindow::MainWindow();
    dialogs.Then(MsgResult::Yes);
    m.songsPic_Click();
    // The damaged count gives a single warning box, and no more rows are listed than the two songs
    // actually written.
    EXPECT_EQ(dialogs.CountTitled("Orvane"), 1u); // the damaged-database warning
    EXPECT_LE(m.ipodSongs.Count(), 2);
}
