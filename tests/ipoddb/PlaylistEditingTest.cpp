/*
 * Parses a built database of ten songs and four playlists and checks how clsITunesDB edits its
 * playlist table. It covers adding a playlist, with an input box when no title is given and a
 * refusal on a duplicate, and deleting a slot. It also covers adding or removing song slots with
 * recomputed totals, and the song lookup that ignores letter case. Playlists hold song slot
 * indexes, not IDs: "One" lists ID 100, which parses to slot 0. In these tests each edit that
 * succeeds sets IsUpdateRequired, and a refused or failing one leaves the table and that flag as
 * they were.
 */
#include "IpodDbTest.h"
#include "support/TestNames.h"

#include "platform/App.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

namespace ipoddbtest {
namespace {

// Slot 1 of the parsed table holds no playlist, so the master sits at slot 0 and One, Two and
// Three at slots 2, 3 and 4.
class PlaylistEditingTest : public IpodDbTest {
protected:
    // Ten songs (IDs 100 to 109, 1 to 10 s long), the master and three more playlists:
    // nbrIPodPlaylists 5.
    ipoddb::clsITunesDB& ParseTen() {
        Db d;
        for (std::int32_t i = 0; i < 10; ++i) {
            SongFields s;
            s.id = 100 + i;
            s.title = "Title " + std::to_string(i);
            // Only slot 3 has a non-ASCII artist, for the case tests in SongExistsTest.
            s.artist = i == 3 ? "Beyoncé" : "Artist";
            s.album = "Album";
            // Song slot i plays (i + 1) seconds and takes 1048576 bytes, so the playlist totals
            // below come out in whole seconds and whole counts of that size: slot 3 alone gives 4
            // and 1.
            s.playMs = 1000 * (i + 1);
            s.sizeBytes = 1048576;
            d.songs.push_back(Song(s));
        }
        d.playlists = {Playlist("iPod", {}, true), Playlist("One", {100}),
                       Playlist("Two", {101, 102}), Playlist("Three", {})};
        return Parse(d.Bytes());
    }
};

TEST_F(PlaylistEditingTest, addNewPlaylist_newTitle_goesPastThePlaylistsHeld) {
    auto& db = ParseTen();
    ASSERT_EQ(db.nbrIPodPlaylists, 5);
    std::string title = "Road trip";
    // The new playlist takes the slot equal to the old count, and the count grows by one.
    EXPECT_EQ(db.AddNewPlaylist(title), 5);
    EXPECT_EQ(db.nbrIPodPlaylists, 6);
    EXPECT_TRUE(db.IsUpdateRequired());
    const auto added = db.GetPlaylist(5);
    EXPECT_EQ(added->Title, "Road trip");
    EXPECT_TRUE(added->songs.empty());
    EXPECT_FALSE(added->useDataBuffer);
    // The lookup by title ignores letter case.
    EXPECT_TRUE(db.PlaylistExists("ROAD TRIP"));
    // The slot after the new one reads as no playlist rather than failing.
    EXPECT_EQ(db.GetPlaylist(6), nullptr);
    EXPECT_EQ(dialogs.Count(), 0u);
}

// One AddNewPlaylist call: an empty title makes the call ask for one through an input box, and the
// answer then becomes the title.
struct AddCase {
    const char* name;
    std::string title;
    const char* answer; // input box answer; nullptr: no box expected
    // The slot AddNewPlaylist returns, or -1 when it adds nothing.
    std::int32_t result;
    // What title holds after the call, which writes the answered text back into its argument.
    std::string titleAfter;
    const char* message; // duplicate message, or nullptr
};

class AddNewPlaylistTest : public PlaylistEditingTest,
                           public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddNewPlaylistTest, addNewPlaylist_titleCases_addOrRefuse) {
    const auto& c = GetParam();
    auto& db = ParseTen();
    if (c.answer != nullptr) {
        // Queues the answer before the call that asks for it.
        dialogs.ThenInput(c.answer);
    }
    std::string title = c.title;
    EXPECT_EQ(db.AddNewPlaylist(title), c.result);
    EXPECT_EQ(title, c.titleAfter);
    // A box is asked only when the title given was empty.
    ASSERT_EQ(dialogs.Inputs().size(), c.answer != nullptr ? 1u : 0u);
    if (c.answer != nullptr) {
        EXPECT_EQ(dialogs.Inputs()[0].prompt, "Enter the name of the new Playlist:");
        EXPECT_EQ(dialogs.Inputs()[0].title, "New Playlist");
        EXPECT_EQ(dialogs.Inputs()[0].defaultText, "");
    }
    if (c.message != nullptr) {
        ASSERT_EQ(dialogs.Count(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].text, c.message);
        EXPECT_EQ(dialogs.Shown()[0].icon, platform::MsgIcon::Information);
        EXPECT_EQ(dialogs.Shown()[0].title, platform::ProgramTitle());
    } else {
        EXPECT_EQ(dialogs.Count(), 0u);
    }
    // A refusal (-1) leaves five playlists and no pending update; an add makes six.
    EXPECT_EQ(db.nbrIPodPlaylists, c.result < 0 ? 5 : 6);
    EXPECT_EQ(db.IsUpdateRequired(), c.result >= 0);
}

// An empty answer counts as cancelling and shows no message. "<all SONGS>" is refused in any case,
// though none of ParseTen's playlists bears that title. "two" is refused as a duplicate of "Two".
// Each message quotes the title as typed.
INSTANTIATE_TEST_SUITE_P(Titles, AddNewPlaylistTest,
                         ::testing::Values(AddCase{"asked", "", "Asked", 5, "Asked", nullptr},
                                           AddCase{"cancelled", "", "", -1, "", nullptr},
                                           AddCase{"allSongsAnyCase", "<all SONGS>", nullptr, -1,
                                                   "<all SONGS>",
                                                   "'<all SONGS>' playlist already exists!"},
                                           AddCase{"askedDuplicate", "", "two", -1, "two",
                                                   "'two' playlist already exists!"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PlaylistEditingTest, deletePlaylist_middleSlot_movesTheLaterOnesDown) {
    auto& db = ParseTen();
    // Deletes One; the later playlists each move down a slot and the count falls to 4, so the next
    // new playlist goes to slot 4.
    EXPECT_TRUE(db.DeletePlaylist(2));
    EXPECT_EQ(db.nbrIPodPlaylists, 4);
    EXPECT_EQ(db.GetPlaylist(2)->Title, "Two");
    EXPECT_EQ(db.GetPlaylist(3)->Title, "Three");
    EXPECT_FALSE(db.PlaylistExists("One"));
    EXPECT_TRUE(db.IsUpdateRequired());
    std::string title = "New";
    EXPECT_EQ(db.AddNewPlaylist(title), 4);
    EXPECT_EQ(db.GetPlaylist(4)->Title, "New");
}

TEST_F(PlaylistEditingTest, edit_outsideTheTable_failsAndChangesNothing) {
    auto& db = ParseTen();
    // Slot 5 equals the count, so it is outside the table, as is -1.
    EXPECT_THROW(db.DeletePlaylist(5), platform::Failure);
    EXPECT_THROW(db.DeletePlaylist(-1), platform::Failure);
    EXPECT_EQ(db.nbrIPodPlaylists, 5);
    // Slots are checked before anything changes: slot 1 is valid yet is not added, and One keeps
    // only slot 0.
    EXPECT_THROW(db.AddSongsToPlaylist(2, {1, 11}), platform::Failure); // song slot 11
    EXPECT_EQ(db.GetPlaylist(2)->songs, (std::vector<std::int32_t>{0}));
    EXPECT_THROW(db.SongInPlaylist(1, 0), platform::Failure); // slot 1 holds no playlist
    EXPECT_THROW(db.RemoveSongsFromPlaylist(9, {0}), platform::Failure);
    EXPECT_FALSE(db.IsUpdateRequired());
}

TEST_F(PlaylistEditingTest, removeSongsFromPlaylist_repeatedIndex_removesEveryOccurrence) {
    auto& db = ParseTen();
    // Sets the list directly, with slot 7 repeated, so the removal below has duplicates to meet.
    db.GetPlaylist(4)->songs = {7, 7, 3};
    EXPECT_TRUE(db.RemoveSongsFromPlaylist(4, {7}));
    EXPECT_EQ(db.GetPlaylist(4)->songs, (std::vector<std::int32_t>{3}));
    // Both 7s go and the totals come from the one slot left: slot 3 plays 4000 ms and holds
    // 1048576 bytes, giving 4 and 1.
    EXPECT_EQ(db.GetPlaylist(4)->totalLength, 4);
    EXPECT_EQ(db.GetPlaylist(4)->totalFileSize, 1);
    EXPECT_TRUE(db.IsUpdateRequired());
}

TEST_F(PlaylistEditingTest, addSongsToPlaylist_repeatedIndex_addsItOnce) {
    auto& db = ParseTen();
    EXPECT_FALSE(db.SongInPlaylist(4, 4));
    // A repeated index is added once; totals are 5 s for slot 4 plus 10 s for slot 9, and two
    // songs of 1048576 bytes.
    EXPECT_TRUE(db.AddSongsToPlaylist(4, {4, 4, 9}));
    EXPECT_EQ(db.GetPlaylist(4)->songs, (std::vector<std::int32_t>{4, 9}));
    EXPECT_EQ(db.GetPlaylist(4)->totalLength, 5 + 10);
    EXPECT_EQ(db.GetPlaylist(4)->totalFileSize, 2);
    EXPECT_TRUE(db.SongInPlaylist(4, 9));
    EXPECT_TRUE(db.IsUpdateRequired());
    // An index already in the list is skipped too, so only 0 is appended, at the end.
    db.AddSongsToPlaylist(4, {9, 0});
    EXPECT_EQ(db.GetPlaylist(4)->songs, (std::vector<std::int32_t>{4, 9, 0}));
}

struct ExistsCase {
    std::string title;
    std::string artist;
    std::string album;
    bool exists;
};

class SongExistsTest : public PlaylistEditingTest,
                       public ::testing::WithParamInterface<ExistsCase> {};

TEST_P(SongExistsTest, songExists_textCases_compareIgnoringCase) {
    const auto& c = GetParam();
    auto& db = ParseTen();
    // Title, artist and album must all match ignoring case; the accented É matches é but not a
    // plain E.
    EXPECT_EQ(db.SongExists(c.title, c.artist, c.album), c.exists);
    // A lookup changes nothing.
    EXPECT_FALSE(db.IsUpdateRequired());
}

// Titles run from Title 0 to Title 9, so Title 10 names no song.
INSTANTIATE_TEST_SUITE_P(Songs, SongExistsTest,
                         ::testing::Values(ExistsCase{"title 0", "ARTIST", "album", true},
                                           ExistsCase{"Title 3", "BEYONCÉ", "Album", true},
                                           ExistsCase{"Title 3", "Beyonce", "Album", false},
                                           ExistsCase{"Title 0", "Artist", "Other", false},
                                           ExistsCase{"Title 10", "Artist", "Album", false}),
                         [](const auto& testCase) {
                             // Each case is named from its three strings joined by underscores.
                             const auto& c = testCase.param;
                             return testsupport::Identifier(c.title + "_" + c.artist + "_" +
                                                            c.album);
                         });

} // namespace
} // namespace ipoddbtest
