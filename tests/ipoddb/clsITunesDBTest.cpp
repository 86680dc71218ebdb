/*
 * Checks clsITunesDB's song and playlist tables after parsing built databases. It covers what a
 * new object reports, which slots GetSong and GetPlaylist accept, that they hand back the object's
 * own records, and how GetSongIndexByID picks a slot. ParseIds writes songs with the given IDs,
 * the master playlist and one empty playlist, optionally with a song count larger than the songs
 * written.
 */
#include "IpodDbTest.h"
#include "support/TestNames.h"

#include "platform/Failure.h"

#include <gtest/gtest.h>

namespace ipoddbtest {
namespace {

class clsITunesDBTest : public IpodDbTest {
protected:
    // Songs with the given IDs, the master playlist and an empty playlist.
    ipoddb::clsITunesDB& ParseIds(const std::vector<std::int32_t>& ids,
                                  std::optional<std::int32_t> count = std::nullopt) {
        Db d;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SongFields s;
            s.id = ids[i];
            s.title = "t" + std::to_string(i);
            d.songs.push_back(Song(s));
        }
        // A count above ids.size() leaves the extra slots with no song in the data.
        d.songCount = count;
        d.playlists = {Playlist("iPod", {}, true), Playlist("None", {})};
        return Parse(d.Bytes());
    }
};

TEST_F(clsITunesDBTest, construct_newObject_isEmpty) {
    ipoddb::clsITunesDB fresh;
    EXPECT_EQ(fresh.nbrIPodSongs, 0);
    EXPECT_EQ(fresh.nbrIPodPlaylists, 0);
    // A new object refuses updates and gives this message for it.
    EXPECT_FALSE(fresh.IsUpdateAllowed());
    EXPECT_FALSE(fresh.IsUpdateRequired());
    EXPECT_EQ(fresh.GetUpdateDisallowedMessage(),
              "There seems to be a error with your iPods database. Please visit our help "
              "section for more information.");
    // With no songs and no playlists, even slot 0 is outside each table.
    EXPECT_THROW(fresh.GetSong(0), platform::Failure);
    EXPECT_THROW(fresh.GetPlaylist(0), platform::Failure);
}

TEST_F(clsITunesDBTest, getSong_slotLimits_onePastTheLastIsAnEmptySong) {
    auto& db = ParseIds({5, 6});
    // Slot 2 is one past the last of two songs: it gives an empty record instead of failing, and
    // the count stays 2.
    const auto past = db.GetSong(2);
    EXPECT_EQ(past->Title, "");
    EXPECT_EQ(past->ID, 0);
    EXPECT_EQ(db.GetSong(2), past); // the new record stays in its slot
    try {
        db.GetSong(3);
        FAIL() << "slot 3 is outside the table";
    } catch (const platform::Failure& f) {
        // A slot outside the table fails with number 9.
        EXPECT_EQ(f.Number(), 9);
    }
    EXPECT_THROW(db.GetSong(-1), platform::Failure);
    EXPECT_EQ(db.nbrIPodSongs, 2);
}

TEST_F(clsITunesDBTest, getSong_changeThroughRecord_isTheObjectsRecord) {
    auto& db = ParseIds({5});
    db.GetSong(0)->Title = "changed";
    EXPECT_EQ(db.GetSong(0)->Title, "changed");
    // The master playlist, written with no entries, comes back listing the one song, so a second
    // entry makes two.
    db.GetPlaylist(0)->songs.push_back(0);
    EXPECT_EQ(db.GetPlaylist(0)->songs.size(), 2u);
}

TEST_F(clsITunesDBTest, getSong_slotNotInFile_keepsItsEmptyRecord) {
    // Slot 1 is counted but has no song in the data; its empty record is kept, so a change made
    // through it is seen on the next call.
    auto& db = ParseIds({5}, 3); // three counted, one there
    const auto empty = db.GetSong(1);
    EXPECT_EQ(empty->Title, "");
    EXPECT_EQ(empty->filename, "");
    empty->Title = "kept";
    EXPECT_EQ(db.GetSong(1)->Title, "kept");
}

TEST_F(clsITunesDBTest, getPlaylist_slotLimits_slotOneEmptyOutsideFails) {
    auto& db = ParseIds({5});
    // Two playlists written give a count of 3, because slot 1 holds none.
    EXPECT_EQ(db.nbrIPodPlaylists, 3);
    EXPECT_NE(db.GetPlaylist(0), nullptr);
    EXPECT_EQ(db.GetPlaylist(1), nullptr);
    EXPECT_TRUE(db.GetPlaylist(2)->songs.empty());
    EXPECT_EQ(db.GetPlaylist(2)->totalLength, 0);
    EXPECT_EQ(db.GetPlaylist(2)->totalFileSize, 0);
    EXPECT_THROW(db.GetPlaylist(3), platform::Failure);
    EXPECT_THROW(db.GetPlaylist(-1), platform::Failure);
}

struct IdCase {
    std::vector<std::int32_t> ids;
    std::int32_t lookFor;
    std::int32_t slot;
};

class SongIndexByIdTest : public clsITunesDBTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(SongIndexByIdTest, getSongIndexByID_ids_givesLowestSlotOrZero) {
    const auto& c = GetParam();
    EXPECT_EQ(ParseIds(c.ids).GetSongIndexByID(c.lookFor), c.slot);
}

// Equal IDs give the lowest slot (9 at slots 1 and 2 gives 1); a missing ID, or an empty table,
// gives 0, the same as a hit in slot 0.
INSTANTIATE_TEST_SUITE_P(Ids, SongIndexByIdTest,
                         ::testing::Values(IdCase{{5, 6, 7}, 7, 2}, IdCase{{5, 9, 9}, 9, 1},
                                           IdCase{{5, 6}, 42, 0}, IdCase{{}, 1, 0}),
                         [](const auto& testCase) {
                             // Names each case from its IDs and the ID looked for.
                             return "ids" + testsupport::NumbersName(testCase.param.ids) + "_find" +
                                    testsupport::NumbersName({testCase.param.lookFor});
                         });

TEST_F(clsITunesDBTest, getSongIndexByID_emptySlotReadsAsIdZero) {
    auto& db = ParseIds({5}, 3);
    // Slot 0 has ID 5 and slot 1 is an empty record with ID 0, so looking for 0 finds slot 1.
    EXPECT_EQ(db.GetSongIndexByID(0), 1);
}

} // namespace
} // namespace ipoddbtest
