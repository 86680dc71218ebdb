/*
 * Runs ParseDBFile over iTunesDB files built by the fixture. The cases cover a well-formed
 * database, a missing or too-short file, number rounding, shapes of the song list, song text
 * chunks, podcast playlists kept as raw bytes, and damaged chunks. Each case writes bytes to the
 * mapped iPod folder and parses them. It then checks the songs, the playlist slots and the dialogs
 * shown. Damage that stops the reading is expected to give one warning and block updates, while
 * the songs read before it stay.
 */
#include "IpodDbTest.h"

#include "ipoddb/ChunkBuilders.h"
#include "platform/App.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

namespace ipoddbtest {
namespace {

using ipoddb::chunks::BuildMHIP;
using ipoddb::chunks::BuildMHOD;
using ipoddb::chunks::BuildMHYP;

// Artist and location are derived from the title, so every parsed field can be traced back to it.
// Location ":iPod_Control:Music:F00:s0.mp3" comes back as filename
// "\iPod_Control\Music\F00\s0.mp3".
SongFields Named(std::int32_t id, const std::string& title) {
    SongFields s;
    s.id = id;
    s.title = title;
    s.artist = title + " artist";
    s.location = ":iPod_Control:Music:F00:" + title + ".mp3";
    return s;
}

// Songs 101, 102, 103, the master playlist and one playlist holding all three.
Db ThreeSongs() {
    Db d;
    for (std::int32_t i = 0; i < 3; ++i) {
        d.songs.push_back(Song(Named(101 + i, "s" + std::to_string(i))));
    }
    // Mix lists 103 before 101 and is expected to parse as slots {2, 0}, so items map to song
    // slots by ID, not by their order in the file.
    d.playlists = {Playlist("iPod", {101, 102, 103}, true), Playlist("Mix", {103, 101})};
    return d;
}

// Returns song indexes (slots in the song list), not IDs. GetPlaylist gives nullptr for the empty
// slot 1, so only filled slots can be passed here.
std::vector<std::int32_t> SongsOf(ipoddb::clsITunesDB& db, std::int32_t playlist) {
    return db.GetPlaylist(playlist)->songs;
}

class ParseDBFileTest : public IpodDbTest {};

TEST_F(ParseDBFileTest, parse_goodDatabase_fillsSongsAndPlaylists) {
    SongFields a;
    a.id = 501;
    a.title = "Hey Jude";
    a.artist = "The Beatles";
    a.album = "1";
    a.genre = "Rock";
    a.fileType = "MPEG audio file";
    a.location = ":iPod_Control:Music:F01:ABCD.mp3";
    a.comment = "remaster";
    a.ratingByte = 60;
    a.sizeBytes = 1572864;
    a.playMs = 431000;
    a.track = 21;
    // The non-ASCII title has to come back unchanged after passing through the mhod's text
    // encoding.
    SongFields b = Named(502, "Ünïcödé 日本");
    Db d;
    d.songs = {Song(a), Song(b)};
    // Road contains ID 999, which no song has, and Empty has no items.
    d.playlists = {Playlist("iPod", {501, 502}, true), Playlist("Road", {502, 501, 999}),
                   Playlist("Empty", {})};
    const std::string bytes = d.Bytes();
    auto& db = Parse(bytes);

    EXPECT_EQ(dialogs.Count(), 0u);
    EXPECT_TRUE(db.IsUpdateAllowed());
    EXPECT_FALSE(db.IsUpdateRequired());
    EXPECT_EQ(db.nbrIPodSongs, 2);
    EXPECT_EQ(db.nbrIPodPlaylists, 4); // three in the file, plus the empty slot 1

    const auto song = db.GetSong(0);
    EXPECT_EQ(song->ID, 501);
    EXPECT_EQ(song->Title, "Hey Jude");
    EXPECT_EQ(song->Artist, "The Beatles");
    EXPECT_EQ(song->Album, "1");
    EXPECT_EQ(song->Genre, "Rock");
    EXPECT_EQ(song->fileType, "MPEG audio file");
    EXPECT_EQ(song->filename, "\\iPod_Control\\Music\\F01\\ABCD.mp3");
    EXPECT_EQ(song->Comment, "remaster");
    // A rating byte of 60 at 20 per star gives 3 stars.
    EXPECT_EQ(song->rating, 3);
    EXPECT_EQ(song->displayedRating, "*** (3)");
    // 1572864 bytes divided by 1048576 gives 1.5.
    EXPECT_FLOAT_EQ(song->filesize, 1.5f);
    // 431000 ms gives 431 seconds.
    EXPECT_EQ(song->length, 431);
    EXPECT_EQ(song->lengthMinsSecs, "1");
    EXPECT_EQ(song->trackNbr, 21);
    EXPECT_EQ(song->bitrate, 0); // the file's bitrate is not read
    EXPECT_EQ(song->index, 0);
    const auto first = Find(bytes, "mhit");
    // The stored offsets are the 0-based byte position plus one.
    EXPECT_EQ(song->iTunesDBOffset, static_cast<std::int32_t>(first) + 1);
    // entryLength is the mhit's +8 total length, which covers the header and its mhods.
    EXPECT_EQ(song->entryLength, GetLong(bytes, first + 8));
    EXPECT_EQ(db.GetSong(1)->Title, "Ünïcödé 日本");
    EXPECT_EQ(db.GetSong(1)->index, 1);
    EXPECT_EQ(db.GetSong(1)->iTunesDBOffset, static_cast<std::int32_t>(Find(bytes, "mhit", 1)) + 1);

    const auto all = db.GetPlaylist(0);
    // Slot 0 is the master playlist under a fixed title, and it holds song indexes, not IDs.
    EXPECT_EQ(all->Title, "<All Songs>");
    EXPECT_EQ(all->songs, (std::vector<std::int32_t>{0, 1}));
    const auto master = Find(bytes, "mhyp");
    EXPECT_EQ(all->iTunesDBOffset, static_cast<std::int32_t>(master) + 1);
    EXPECT_EQ(all->sizeBytes, GetLong(bytes, master + 8));
    // This is 431 s from song a plus 0 from song b, whose play time is left at 0.
    EXPECT_EQ(all->totalLength, 431);
    EXPECT_EQ(all->totalFileSize, 2); // 1.5 rounds to 2, then 2 + 0 stays
    // Slot 1 is never filled from the file, so the file's second playlist lands in slot 2.
    EXPECT_EQ(db.GetPlaylist(1), nullptr);
    EXPECT_EQ(db.GetPlaylist(2)->Title, "Road");
    EXPECT_EQ(SongsOf(db, 2), (std::vector<std::int32_t>{1, 0, 0})); // unknown ID 999: slot 0
    // Playlists other than the master keep offset 0 and no raw bytes.
    EXPECT_EQ(db.GetPlaylist(2)->iTunesDBOffset, 0);
    EXPECT_FALSE(db.GetPlaylist(2)->useDataBuffer);
    EXPECT_EQ(db.GetPlaylist(3)->Title, "Empty");
    EXPECT_TRUE(SongsOf(db, 3).empty());
    // Index 4 is past slot 3, the last of the four slots, and it throws instead of giving nullptr
    // as slot 1 does.
    EXPECT_THROW(db.GetPlaylist(4), platform::Failure);
}

TEST_F(ParseDBFileTest, parse_noDatabaseFile_showsNoIPodAndHoldsNothing) {
    database->ParseDBFile();
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].title, "No iPod found");
    EXPECT_EQ(dialogs.Shown()[0].text,
              "Your iPod could not be detected. Please make sure that you have entered the "
              "correct drive letter and that it is connected properly to your computer. Message "
              "code 74991");
    EXPECT_EQ(dialogs.Shown()[0].icon, platform::MsgIcon::Critical);
    // After a failed read, not even slot 0 exists.
    EXPECT_EQ(database->nbrIPodSongs, 0);
    EXPECT_THROW(database->GetPlaylist(0), platform::Failure);
}

// The second parse must replace everything the first one stored: counts, songs and playlist slots.
TEST_F(ParseDBFileTest, parse_secondRead_readsAfresh) {
    Parse(ThreeSongs().Bytes());
    Db other;
    other.songs = {Song(Named(7, "only"))};
    other.playlists = {Playlist("iPod", {7}, true)};
    Parse(other.Bytes());
    EXPECT_EQ(database->nbrIPodSongs, 1);
    // These are the file's one playlist plus the empty slot 1.
    EXPECT_EQ(database->nbrIPodPlaylists, 2);
    EXPECT_EQ(database->GetSong(0)->Title, "only");
    // Slot 2, left from the first read, must be gone.
    EXPECT_THROW(database->GetPlaylist(2), platform::Failure);

    // Parsing with the file removed empties the database just as a first read without a file does.
    std::filesystem::remove(DbPath());
    database->ParseDBFile();
    EXPECT_THROW(database->GetPlaylist(0), platform::Failure);
    EXPECT_EQ(database->nbrIPodSongs, 0);
}

// The shortest file an iPod set up with iTunes has is 250 bytes; the first song would
// start at 292, so a count above 0 in a 250-byte file claims more songs than it can hold:
// damaged, and the count becomes 0.
struct SizeCase {
    // The length the file is cut or zero-padded to.
    std::size_t size;
    std::int32_t count;
    // Whether parsing should end the program after showing the not-set-up dialog.
    bool ends;
    // How many songs the database should hold afterwards.
    std::int32_t countRead;
};

class SizeGateTest : public IpodDbTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeGateTest, parse_shortFile_endsBelow250Bytes) {
    const auto c = GetParam();
    // mhbd (104) + song list mhsd (96) + mhlt (92), the count at 208, cut or padded.
    std::string bytes = Mhbd(104, 11, 0) + Mhsd(1, 0) + Mhlt(c.count);
    // Every size tried is below the 292 bytes of the three headers, so the mhlt is always cut. At
    // 249 and 250 the count field survives the cut; at 0 no byte of it does.
    bytes.resize(c.size, '\0');
    if (c.ends) {
        // ProgramEnded propagates out of Parse, so the case stops here without a database to
        // inspect.
        EXPECT_THROW(Parse(bytes), platform::ProgramEnded);
        ASSERT_EQ(dialogs.Count(), 1u);
        EXPECT_EQ(dialogs.Shown()[0].title, "iPod not set up");
        EXPECT_EQ(dialogs.Shown()[0].text,
                  "You have yet to set up your iPod with iTunes. Please open iTunes and begin "
                  "transfering songs to your iPod!");
        EXPECT_EQ(dialogs.Shown()[0].icon, platform::MsgIcon::Critical);
        return;
    }
    auto& db = Parse(bytes);
    EXPECT_EQ(dialogs.CountTitled("iPod not set up"), 0u);
    // A 250-byte file is read but warned about as damaged even when its count is 0.
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_EQ(db.nbrIPodSongs, c.countRead);
    // The two slots are the master slot 0 and the empty slot 1.
    EXPECT_EQ(db.nbrIPodPlaylists, 2);
    EXPECT_TRUE(db.GetPlaylist(0)->songs.empty());
}

INSTANTIATE_TEST_SUITE_P(Sizes, SizeGateTest,
                         ::testing::Values(SizeCase{0, 0, true, 0}, SizeCase{249, 1, true, 0},
                                           SizeCase{250, 0, false, 0}, SizeCase{250, 1, false, 0}),
                         [](const auto& testCase) {
                             return "size" + std::to_string(testCase.param.size) + "_count" +
                                    std::to_string(testCase.param.count);
                         });

// Rating byte (20 per star), play time in ms and size in bytes as the song shows them,
// rounded to the nearest with ties to the even value.
struct RoundingCase {
    // The raw rating byte written at mhit +31.
    std::uint8_t ratingByte;
    std::int32_t ms;
    std::int32_t size;
    std::int16_t stars;
    // One star character per star, then the star count in parentheses; no stars gives " (0)".
    const char* displayed;
    std::int32_t seconds;
    float megabytes;
};

class RoundingTest : public IpodDbTest, public ::testing::WithParamInterface<RoundingCase> {};

TEST_P(RoundingTest, parse_songNumbers_roundHalfToEven) {
    const auto c = GetParam();
    SongFields s = Named(1, "x");
    s.ratingByte = c.ratingByte;
    s.playMs = c.ms;
    s.sizeBytes = c.size;
    Db d;
    d.songs = {Song(s)};
    d.playlists = {Playlist("iPod", {1}, true)};
    const auto song = Parse(d.Bytes()).GetSong(0);
    EXPECT_EQ(song->rating, c.stars);
    EXPECT_EQ(song->displayedRating, c.displayed);
    EXPECT_EQ(song->length, c.seconds);
    EXPECT_FLOAT_EQ(song->filesize, c.megabytes);
}

// Traced: 50 / 20 = 2.5 gives 2, 70 / 20 = 3.5 gives 4, and 10 / 20 = 0.5 gives 0. 255 / 20 =
// 12.75 gives 13, which is past five stars. 2500 ms gives 2, 3500 ms gives 4, 1499 ms gives 1 and
// 500 ms gives 0. Negative times and sizes round the same way, so -2.5 gives -2.
INSTANTIATE_TEST_SUITE_P(
    Numbers, RoundingTest,
    ::testing::Values(RoundingCase{100, 2500, 1572864, 5, "***** (5)", 2, 1.5f},
                      RoundingCase{50, 3500, 262144, 2, "** (2)", 4, 0.2f}, // 0.25 -> 0.2
                      RoundingCase{10, 1499, 786432, 0, " (0)", 1, 0.8f},   // 0.75 -> 0.8
                      RoundingCase{70, 500, 0, 4, "**** (4)", 0, 0.0f},
                      RoundingCase{255, -2500, -1572864, 13, "************* (13)", -2, -1.5f}),
    [](const auto& testCase) { return "rating" + std::to_string(testCase.param.ratingByte); });

TEST_F(ParseDBFileTest, parse_playlistTotals_roundTheSizeAtEveryStep) {
    Db d;
    for (std::int32_t id : {1, 2}) {
        SongFields s = Named(id, "x");
        s.sizeBytes = 2621440; // 2.5 MB
        // 2.5 s rounds down to 2 and 3.5 s rounds up to 4, which gives the 6 checked below.
        s.playMs = id == 1 ? 2500 : 3500;
        d.songs.push_back(Song(s));
    }
    d.playlists = {Playlist("iPod", {1, 2}, true), Playlist("Both", {2, 1})};
    auto& db = Parse(d.Bytes());
    EXPECT_EQ(db.GetPlaylist(0)->totalFileSize, 4); // 0 + 2.5 -> 2, 2 + 2.5 -> 4
    EXPECT_EQ(db.GetPlaylist(0)->totalLength, 6);   // 2 s + 4 s
    // The reversed order gives the same totals because both songs have the same size.
    EXPECT_EQ(db.GetPlaylist(2)->totalFileSize, 4);
    EXPECT_EQ(db.GetPlaylist(2)->totalLength, 6);
}

// Shapes of the song list: the count against the songs that are there, and what follows.
struct SongListCase {
    const char* name;
    std::int32_t count;
    // The number of mhits actually written, which can differ from count.
    int songsPresent;
    // Inserts a type-3 section between the song list and the playlist section.
    bool podcastSection;
    // The song indexes slot 0 is expected to list.
    std::vector<std::int32_t> playlist0;
    std::int32_t playlists;
    // The expected number of damaged-database warnings, either 0 or 1.
    std::size_t warnings;
};

class SongListTest : public IpodDbTest, public ::testing::WithParamInterface<SongListCase> {};

TEST_P(SongListTest, parse_songListShapes_listAsCounted) {
    const auto& c = GetParam();
    Db d;
    for (int i = 0; i < c.songsPresent; ++i) {
        d.songs.push_back(Song(Named(10 + i, "t" + std::to_string(i))));
    }
    d.songCount = c.count;
    if (c.podcastSection) {
        // A podcast section: an mhsd of type 3 holding its own list and a playlist.
        const std::string inner = ipoddb::chunks::BuildMHLP(1) + Playlist("Pods", {10}, true);
        d.afterSongList = Mhsd(3, static_cast<std::int32_t>(inner.size())) + inner;
    }
    d.playlists = {Playlist("iPod", {10}, true), Playlist("P", {10})};
    auto& db = Parse(d.Bytes());
    // The song list is sized by the mhlt's count, not by how many mhits were found.
    EXPECT_EQ(db.nbrIPodSongs, c.count);
    EXPECT_EQ(SongsOf(db, 0), c.playlist0);
    EXPECT_EQ(db.nbrIPodPlaylists, c.playlists);
    EXPECT_EQ(Warnings(), c.warnings);
    EXPECT_EQ(db.IsUpdateAllowed(), c.warnings == 0);
    if (c.songsPresent > 0) {
        EXPECT_EQ(db.GetSong(0)->Title, "t0");
    }
    // The loop runs through count itself, so GetSong(count) is also expected to give an empty
    // song.
    for (std::int32_t i = c.songsPresent; i <= c.count; ++i) {
        EXPECT_EQ(db.GetSong(i)->Title, "") << "slot " << i;
        EXPECT_EQ(db.GetSong(i)->filename, "");
    }
}

// Every case writes the master and P, giving three slots: the master, the empty slot 1 and P. In
// earlyMhsd, slot 0 lists three indexes although the master names only ID 10, so slot 0 follows
// the song count, not the master's items.
INSTANTIATE_TEST_SUITE_P(
    Shapes, SongListTest,
    ::testing::Values(
        SongListCase{"noSongs", 0, 0, false, {}, 3, 0},
        SongListCase{"asCounted", 2, 2, false, {0, 1}, 3, 0},
        // The list ends at the playlists' mhsd before the count: the rest read as empty.
        SongListCase{"earlyMhsd", 3, 1, false, {0, 1, 2}, 3, 0},
        // One mhit more than counted: it stands where the playlists' mhsd should. Its +12
        // (three mhods) reads as a podcast section's type, so it is skipped by its length.
        SongListCase{"extraMhit", 1, 2, false, {0}, 3, 1},
        // The podcast section right after the song list is skipped whole.
        SongListCase{"podcastSection", 1, 1, true, {0}, 3, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// A raw mhod with its text from +24 (types 14 to 16) or +40.
std::string RawMhod(std::int32_t type, const std::string& utf16, bool shortHeader,
                    std::string_view tag = "mhod") {
    const std::size_t textAt = shortHeader ? 24 : 40;
    std::string b(textAt, '\0');
    b.replace(0, 4, tag);                                            // +0  tag
    // The header length is 24 in both shapes. The parsed titles show the text offset is chosen by
    // the type, and the oddLength case shows the text length is taken from the +8 total, since
    // every later field stays zero.
    PutLong(b, 4, 24);                                               // +4  header length
    PutLong(b, 8, static_cast<std::int32_t>(textAt + utf16.size())); // +8  total length
    PutLong(b, 12, type);                                            // +12 type
    return b + utf16;
}

// Text chunks of a song: which fill a field and how they are read past.
struct MhodCase {
    const char* name;
    std::string extra; // mhods after the title
    std::string title;
    std::string comment;
};

class SongMhodTest : public IpodDbTest, public ::testing::WithParamInterface<MhodCase> {};

TEST_P(SongMhodTest, parse_songTextChunks_fillTheirFields) {
    const auto& c = GetParam();
    SongFields s;
    s.id = 1;
    s.title = "first";
    // The comment mhod after the extras, and the next song's title, show whether the reader is
    // still aligned after each extra chunk.
    s.extraMhods = c.extra + BuildMHOD("after", 0, 8);
    Db d;
    d.songs = {Song(s), Song(Named(2, "next"))};
    d.playlists = {Playlist("iPod", {1, 2}, true)};
    auto& db = Parse(d.Bytes());
    EXPECT_EQ(Warnings(), 0u);
    EXPECT_EQ(db.GetSong(0)->Title, c.title);
    EXPECT_EQ(db.GetSong(0)->Comment, c.comment);
    EXPECT_EQ(db.GetSong(1)->Title, "next");
}

// unknownType: a type-7 mhod fills no field. laterWins: a second title mhod replaces the first.
// upperCaseTag: the tag matches in any letter case.
INSTANTIATE_TEST_SUITE_P(
    Texts, SongMhodTest,
    ::testing::Values(
        MhodCase{"unknownType", BuildMHOD("ignored", 0, 7), "first", "after"},
        MhodCase{"laterWins", BuildMHOD("second", 0, 1), "second", "after"},
        // Types 14 to 16 keep their text from +24.
        MhodCase{"shortHeaderType", RawMhod(15, std::string("x\0y\0z\0", 6), true), "first",
                 "after"},
        MhodCase{"upperCaseTag", RawMhod(1, std::string("U\0P\0", 4), false, "MHOD"), "UP",
                 "after"},
        // An odd last byte is dropped.
        MhodCase{"oddLength", RawMhod(1, std::string("a\0b\0c", 5), false), "ab", "after"},
        // UTF-16 surrogate pair (U+1F600) and an unpaired surrogate.
        MhodCase{"surrogates", RawMhod(1, std::string("\x3D\xD8\x00\xDE\x00\xD8", 6), false),
                 "\xF0\x9F\x98\x80\xEF\xBF\xBD", "after"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ParseDBFileTest, parse_podcastsInAnyLetterCase_keepsTheirBytes) {
    Db d = ThreeSongs();
    // "PODCASTS" and "podcasts" keep their bytes, but "Podcasts list" does not, so the match is on
    // the whole title in any letter case.
    d.playlists = {Playlist("iPod", {101}, true), Playlist("PODCASTS", {102}),
                   Playlist("Podcasts list", {103}), Playlist("podcasts", {})};
    const std::string bytes = d.Bytes();
    auto& db = Parse(bytes);
    EXPECT_EQ(Warnings(), 0u);
    const auto upper = db.GetPlaylist(2);
    EXPECT_TRUE(upper->useDataBuffer);
    const auto at = Find(bytes, "mhyp", 1);
    // The buffer is the playlist's whole chunk, from its mhyp through its +8 total length.
    EXPECT_EQ(upper->dataBuffer, bytes.substr(at, d.playlists[1].size()));
    // Its items are still read into the playlist's songs.
    EXPECT_EQ(upper->songs, (std::vector<std::int32_t>{1}));
    EXPECT_FALSE(db.GetPlaylist(3)->useDataBuffer);
    EXPECT_TRUE(db.GetPlaylist(3)->dataBuffer.empty());
    EXPECT_TRUE(db.GetPlaylist(4)->useDataBuffer);
    // An empty podcasts playlist keeps its bytes too.
    EXPECT_EQ(db.GetPlaylist(4)->dataBuffer, d.playlists[3]);
}

TEST_F(ParseDBFileTest, parse_itemWithItsMhodInside_isReadLikeOneOutside) {
    Db d = ThreeSongs();
    std::string item = BuildMHIP(102) + BuildMHOD("", 1, 100);
    PutLong(item, 8, static_cast<std::int32_t>(item.size())); // +8 total now holds the mhod
    const std::string body =
        BuildMHOD("Inside", 0, 1) + item + BuildMHIP(103) + BuildMHOD("", 2, 100);
    d.playlists[1] = BuildMHYP({.contentLength = static_cast<std::int32_t>(body.size()),
                                .mhodCount = 1,
                                .itemCount = 2}) +
                     body;
    auto& db = Parse(d.Bytes());
    EXPECT_EQ(Warnings(), 0u);
    EXPECT_EQ(SongsOf(db, 2), (std::vector<std::int32_t>{1, 2}));
}

TEST_F(ParseDBFileTest, parse_playlistMhodsEndAtMhsd_playlistsEndWithoutDamage) {
    Db d = ThreeSongs();
    // A third playlist whose title is followed by a section instead of its items; the
    // count promises two playlists more that are never read.
    const std::string title = BuildMHOD("Cut", 0, 1);
    d.tail = BuildMHYP({.contentLength = static_cast<std::int32_t>(title.size()),
                        .mhodCount = 1,
                        .itemCount = 5}) +
             title + Mhsd(4, 0);
    d.playlistCount = 5;
    auto& db = Parse(d.Bytes());
    EXPECT_EQ(Warnings(), 0u);
    EXPECT_TRUE(db.IsUpdateAllowed());
    // Six slots follow the count of 5 plus the empty slot 1, although only three playlists were
    // read and no warning was given.
    EXPECT_EQ(db.nbrIPodPlaylists, 6);
    EXPECT_EQ(db.GetPlaylist(3)->Title, "Cut");
    EXPECT_TRUE(db.GetPlaylist(3)->songs.empty());
    EXPECT_EQ(db.GetPlaylist(4), nullptr);
}

TEST_F(ParseDBFileTest, parse_itemsThatAreNoMhip_skipThatPlaylistsRestOnly) {
    Db d = ThreeSongs();
    // "Short" counts three items but holds one; its later items meet the next mhyp.
    std::string shortList = Playlist("Short", {102});
    PutLong(shortList, 16, 3); // +16 item count
    d.playlists = {Playlist("iPod", {101, 102, 103}, true), shortList, Playlist("Next", {103})};
    auto& db = Parse(d.Bytes());
    // The shortfall warns and blocks updates, but reading goes on, and Next is still read.
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_FALSE(db.IsUpdateAllowed());
    // All three playlists from the file keep their slots.
    EXPECT_EQ(db.nbrIPodPlaylists, 4);
    EXPECT_EQ(SongsOf(db, 2), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(SongsOf(db, 3), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(SongsOf(db, 0), (std::vector<std::int32_t>{0, 1, 2}));
}

TEST_F(ParseDBFileTest, parse_masterPlaylistMissing_listsNoSongs) {
    Db d = ThreeSongs();
    // The playlist section holds a bare mhod where the master mhyp is expected.
    d.playlists = {BuildMHOD("not a playlist", 0, 1)};
    auto& db = Parse(d.Bytes());
    EXPECT_EQ(Warnings(), 1u);
    // Only slots 0 and 1 remain, but the songs read before this point stay.
    EXPECT_EQ(db.nbrIPodPlaylists, 2);
    EXPECT_EQ(db.GetPlaylist(0)->Title, "<All Songs>");
    EXPECT_TRUE(SongsOf(db, 0).empty());
    EXPECT_EQ(db.GetSong(2)->Title, "s2");
}

TEST_F(ParseDBFileTest, parse_masterHeaderLengthZeroOrBelow_cancelsOutAndListsEverySong) {
    // Each value is tried on a fresh database and must parse like an intact master: no warning,
    // every song in slot 0, and Mix still read.
    for (const std::int32_t headerLength : {0, -1000, 1}) {
        SCOPED_TRACE(headerLength);
        Db d = ThreeSongs();
        PutLong(d.playlists[0], 4, headerLength); // +4 the master mhyp's header length
        auto& db = Parse(d.Bytes());
        EXPECT_EQ(Warnings(), 0u);
        EXPECT_TRUE(db.IsUpdateAllowed());
        EXPECT_EQ(db.nbrIPodPlaylists, 3);
        EXPECT_EQ(SongsOf(db, 0), (std::vector<std::int32_t>{0, 1, 2}));
        EXPECT_EQ(db.GetPlaylist(2)->Title, "Mix");
        EXPECT_EQ(SongsOf(db, 2), (std::vector<std::int32_t>{2, 0}));
        // Clears the dialogs so that the next value's warning count starts at zero.
        dialogs.Clear();
    }
}

TEST_F(ParseDBFileTest, parse_fewerPlaylistsThanCounted_keepsThoseRead) {
    Db d = ThreeSongs();
    d.playlistCount = 4;
    auto& db = Parse(d.Bytes());
    EXPECT_EQ(Warnings(), 1u);
    // The count drops to 2 after the warning, yet slot 2 still holds Mix, so here the count and
    // the filled slots differ.
    EXPECT_EQ(db.nbrIPodPlaylists, 2);
    EXPECT_EQ(db.GetPlaylist(2)->Title, "Mix");
    EXPECT_EQ(SongsOf(db, 0), (std::vector<std::int32_t>{0, 1, 2}));
}

TEST_F(ParseDBFileTest, parse_severalProblems_warnOnce) {
    Db d = ThreeSongs();
    std::string a = Playlist("A", {101});
    PutLong(a, 16, 2); // one item more than it holds
    std::string b = Playlist("B", {102});
    PutLong(b, 16, 2);
    d.playlists = {Playlist("iPod", {101, 102, 103}, true), a, b};
    d.tail = "junk"; // B's missing item meets this
    auto& db = Parse(d.Bytes());
    // Two damaged playlists give only one dialog: an exclamation under the program's title.
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_EQ(dialogs.Shown()[0].title, platform::ProgramTitle());
    // The slots are the master, the empty slot 1, A and B; both damaged playlists keep their
    // places.
    EXPECT_EQ(db.nbrIPodPlaylists, 4);
}

// Databases damaged so that the reading stops: one warning, two playlist slots, and what
// was stored until then stays.
struct DamageCase {
    const char* name;
    // Alters a ThreeSongs database before its bytes are built.
    void (*damage)(Db&);
    std::int32_t songsRead; // song slots holding a song from the file
    // Whether slot 0 lists songs, which is true only when the damage lies after the master
    // playlist.
    bool playlist0Filled;
};

class DamageTest : public IpodDbTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamageTest, parse_damagedDatabase_stopsWithOneWarning) {
    const auto& c = GetParam();
    Db d = ThreeSongs();
    c.damage(d);
    auto& db = Parse(d.Bytes());
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_EQ(dialogs.Count(), 1u);
    EXPECT_FALSE(db.IsUpdateAllowed());
    EXPECT_FALSE(db.IsUpdateRequired());
    // Reading stops, so the count is 2 whatever the file held.
    EXPECT_EQ(db.nbrIPodPlaylists, 2);
    for (std::int32_t i = 0; i < c.songsRead; ++i) {
        EXPECT_EQ(db.GetSong(i)->Title, "s" + std::to_string(i));
    }
    // Only the first song slot that was not read is checked, and it must be blank.
    if (c.songsRead < db.nbrIPodSongs) {
        EXPECT_EQ(db.GetSong(c.songsRead)->Title, "");
    }
    EXPECT_EQ(SongsOf(db, 0).empty(), !c.playlist0Filled);
}

// A song whose header length field is replaced.
void SongHeaderLength(Db& d, std::int32_t length) {
    // Changes only the second song's +4, so the first song is still read, as the expected count of
    // 1 shows.
    PutLong(d.songs[1], 4, length);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, DamageTest,
    ::testing::Values(
        DamageCase{"unknownChunkInSong", [](Db& d) { d.songs[1] += "junkjunkjunk"; }, 1, false},
        DamageCase{"mhodLengthBelow40",
                   [](Db& d) {
                       // A total length of 39 is below the standard mhod's 40-byte header.
                       std::string m = BuildMHOD("x", 0, 1);
                       PutLong(m, 8, 39);
                       d.songs[1] += m;
                   },
                   1, false},
        DamageCase{"shortHeaderMhodBelow24",
                   [](Db& d) {
                       // A type-16 short-header mhod whose total of 20 is below its 24-byte
                       // header.
                       std::string m = RawMhod(16, "", true);
                       PutLong(m, 8, 20);
                       d.songs[1] += m;
                   },
                   1, false},
        DamageCase{"mhodPastTheEnd",
                   [](Db& d) {
                       std::string m = BuildMHOD("x", 0, 1);
                       // A total of 2^30 runs past the end of the file; added to the third song,
                       // it leaves the first two read.
                       PutLong(m, 8, 1 << 30);
                       d.songs[2] += m;
                   },
                   2, false},
        DamageCase{"songCountNegative", [](Db& d) { d.songCount = -1; }, 0, false},
        DamageCase{"songCountAboveFileLength", [](Db& d) { d.songCount = 1 << 30; }, 0, false},
        // A hostile count within the file's length: more songs than the bytes after the
        // first song's place (292) hold at 48 bytes of mhit header each.
        DamageCase{"songCountEqualsFileLength",
                   [](Db& d) { d.songCount = static_cast<std::int32_t>(d.Bytes().size()); }, 0,
                   false},
        DamageCase{"songCountOneAboveRoom",
                   [](Db& d) {
                       // (size - 292) / 48 is the most 48-byte mhit headers that fit after the
                       // first song's place, and one more is requested. For a 1000-byte file that
                       // is 708 / 48 = 14, so the count is 15.
                       d.songCount = static_cast<std::int32_t>((d.Bytes().size() - 292) / 48 + 1);
                   },
                   0, false},
        DamageCase{"songHeaderLengthZero", [](Db& d) { SongHeaderLength(d, 0); }, 1, false},
        DamageCase{"songHeaderLengthNegative", [](Db& d) { SongHeaderLength(d, -400); }, 1, false},
        DamageCase{"playlistCountNegative", [](Db& d) { d.playlistCount = -2; }, 3, false},
        DamageCase{"playlistCountAboveFileLength", [](Db& d) { d.playlistCount = 1 << 30; }, 3,
                   false},
        DamageCase{"itemCountNegative", [](Db& d) { PutLong(d.playlists[1], 16, -1); }, 3, true},
        DamageCase{"itemCountHuge", [](Db& d) { PutLong(d.playlists[1], 16, 1 << 30); }, 3, true},
        DamageCase{"playlistHeaderLengthZero", [](Db& d) { PutLong(d.playlists[1], 4, 0); }, 3,
                   true},
        DamageCase{"itemLengthZero",
                   [](Db& d) { PutLong(d.playlists[1], Find(d.playlists[1], "mhip") + 8, 0); }, 3,
                   true},
        DamageCase{"itemLengthNegative",
                   [](Db& d) { PutLong(d.playlists[1], Find(d.playlists[1], "mhip") + 8, -300); },
                   3, true},
        DamageCase{
            "itemMhodCountHuge",
            [](Db& d) { PutLong(d.playlists[1], Find(d.playlists[1], "mhip") + 12, 1 << 30); }, 3,
            true},
        DamageCase{"playlistMhodsReachAnMhit",
                   [](Db& d) {
                       // Mix's title is followed by a whole mhit, a song chunk placed inside the
                       // playlist section.
                       const std::string title = BuildMHOD("Mix", 0, 1);
                       d.playlists[1] =
                           BuildMHYP({.contentLength = static_cast<std::int32_t>(title.size()),
                                      .mhodCount = 1}) +
                           title + d.songs[0];
                   },
                   3, true},
        DamageCase{"podcastsPastTheEnd",
                   [](Db& d) {
                       d.playlists[1] = Playlist("Podcasts", {101});
                       // The +8 total of 2^30 makes the podcast bytes run far past the end of the
                       // file.
                       PutLong(d.playlists[1], 8, 1 << 30);
                   },
                   3, true},
        DamageCase{"podcastsLengthNegative",
                   [](Db& d) {
                       d.playlists[1] = Playlist("Podcasts", {101});
                       // A negative total length for the podcast bytes.
                       PutLong(d.playlists[1], 8, -5);
                   },
                   3, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ParseDBFileTest, parse_podcastBuffersOverlapping_stopAsDamaged) {
    Db d = ThreeSongs();
    // "Podcasts" 1 claims the rest of the file, so it overlaps "Podcasts" 2 that follows.
    std::vector<std::int32_t> many(40, 101);
    std::string first = Playlist("Podcasts", {});
    const std::string second = Playlist("Podcasts", many);
    d.playlists = {Playlist("iPod", {101}, true), first, second};
    // The bytes are built once unpatched only to find where the first Podcasts playlist starts.
    const std::string plain = d.Bytes();
    const auto at = Find(plain, "mhyp", 1);
    PutLong(first, 8, static_cast<std::int32_t>(plain.size() - at)); // +8 total: to the end
    // Patching in place keeps the chunk's size, so the offset found in the unpatched bytes still
    // holds in the rebuilt file.
    d.playlists[1] = first;
    auto& db = Parse(d.Bytes());
    EXPECT_EQ(Warnings(), 1u);
    EXPECT_EQ(db.nbrIPodPlaylists, 2);
    // The first buffer holds the whole rest of the file, including the second playlist.
    EXPECT_EQ(db.GetPlaylist(2)->dataBuffer.size(), plain.size() - at);
    EXPECT_TRUE(db.GetPlaylist(3)->useDataBuffer);
    // The second playlist is marked as podcasts but holds no bytes.
    EXPECT_TRUE(db.GetPlaylist(3)->dataBuffer.empty());
}

// Later versions of iTunes write longer headers; the reader walks by each header's length.
struct LayoutCase {
    std::int32_t mhbdLength;
    std::int32_t version;
    // The mhit header length passed to Song; 0 keeps the builder's length.
    std::int32_t mhitLength;
};

class LayoutTest : public IpodDbTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, parse_longerHeaders_readRight) {
    const auto c = GetParam();
    Db d;
    d.mhbdLength = c.mhbdLength;
    d.version = c.version;
    for (std::int32_t i = 0; i < 3; ++i) {
        SongFields s = Named(200 + i, "s" + std::to_string(i));
        // Play times of 1, 2 and 3 s tie each parsed length to its own mhit.
        s.playMs = 1000 * (i + 1);
        d.songs.push_back(Song(s, c.version, c.mhitLength));
    }
    d.playlists = {Playlist("iPod", {200, 201, 202}, true), Playlist("Two", {202, 200})};
    const std::string bytes = d.Bytes();
    auto& db = Parse(bytes);
    EXPECT_EQ(dialogs.Count(), 0u);
    EXPECT_EQ(db.nbrIPodSongs, 3);
    EXPECT_EQ(db.nbrIPodPlaylists, 3);
    for (std::int32_t i = 0; i < 3; ++i) {
        const auto song = db.GetSong(i);
        EXPECT_EQ(song->ID, 200 + i);
        EXPECT_EQ(song->Title, "s" + std::to_string(i));
        EXPECT_EQ(song->filename, "\\iPod_Control\\Music\\F00\\s" + std::to_string(i) + ".mp3");
        EXPECT_EQ(song->length, i + 1);
        // Each song's offset is checked, so a wrong header length shows up as a shift.
        EXPECT_EQ(song->iTunesDBOffset, static_cast<std::int32_t>(Find(bytes, "mhit", i)) + 1);
    }
    EXPECT_EQ(SongsOf(db, 0), (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(SongsOf(db, 2), (std::vector<std::int32_t>{2, 0}));
    EXPECT_EQ(db.GetPlaylist(0)->iTunesDBOffset,
              static_cast<std::int32_t>(Find(bytes, "mhyp")) + 1);
}

// Pairs of mhbd length and version: 104 with the builder's mhit, 244 with 584-byte mhits, 244 with
// the builder's mhit at version 12, and 188 with 328-byte mhits.
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTest,
                         ::testing::Values(LayoutCase{104, 11, 0}, LayoutCase{244, 0x19, 584},
                                           LayoutCase{244, 12, 0}, LayoutCase{188, 0x0D, 328}),
                         [](const auto& testCase) {
                             return "mhbd" + std::to_string(testCase.param.mhbdLength) +
                                    "_version" + std::to_string(testCase.param.version);
                         });

} // namespace
} // namespace ipoddbtest
