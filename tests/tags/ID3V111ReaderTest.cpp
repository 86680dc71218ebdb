/*
 * Tests clsID3V111Reader on files built from ID3V111Fixtures. The tests check when a 128-byte TAG
 * block at the very end is found and how each field is read. They also check how the title is cut
 * and converted and how the genre byte becomes a name. Several cases preset stale values first, so
 * a test also shows which fields a read replaces, clears or leaves alone.
 */
#include "support/FormsTest.h"

#include "ID3V111Fixtures.h"
#include "tags/clsID3V111Reader.h"

using id3v111fixtures::Audio;
using id3v111fixtures::Block;
using id3v111fixtures::BlockFields;
using tags::clsID3V111Reader;
using testsupport::WriteBytes;

namespace {

class ID3V111ReaderTest : public testsupport::FormsTest {
protected:
    // Each call overwrites the same song.mp3 in the test's folder and returns its path.
    std::string Put(const std::string& bytes) {
        const auto path = (temp / "song.mp3").string();
        WriteBytes(path, bytes);
        return path;
    }
};

TEST_F(ID3V111ReaderTest, missingFile_changesNothingNotEvenTagPresent) {
    clsID3V111Reader fresh;
    // Reading a missing file changes nothing: the fresh reader stays empty, and the used reader
    // below keeps its earlier tag.
    fresh.ReadID3V111Tag((temp / "none.mp3").string());
    EXPECT_FALSE(fresh.TagPresent());
    EXPECT_EQ(fresh.SongTitle(), "");
    EXPECT_EQ(fresh.Genre(), "");
    EXPECT_EQ(fresh.Track(), 0);

    clsID3V111Reader used;
    used.ReadID3V111Tag(Put(Audio(10) + Block({.title = "Kept", .track = 4})));
    used.ReadID3V111Tag((temp / "none.mp3").string());
    EXPECT_TRUE(used.TagPresent());
    EXPECT_EQ(used.SongTitle(), "Kept");
    EXPECT_EQ(used.Track(), 4);
}

struct PresenceCase {
    const char* name;
    std::string bytes;
    bool present;
};

class ID3V111PresenceTest : public ID3V111ReaderTest,
                            public ::testing::WithParamInterface<PresenceCase> {};

TEST_P(ID3V111PresenceTest, read_findsBlockOnlyInLast128BytesStartingWithTAG) {
    clsID3V111Reader reader;
    reader.SetSongTitle("stale");
    // The presence flag is preset to the opposite of the expected result, so the read must set it
    // in both directions.
    reader.SetTagPresent(!GetParam().present);
    reader.ReadID3V111Tag(Put(GetParam().bytes));
    EXPECT_EQ(reader.TagPresent(), GetParam().present);
}

// A file counts as tagged only when its last 128 bytes begin with upper-case "TAG". The cases vary
// the length and the bytes before and after the block.
INSTANTIATE_TEST_SUITE_P(
    Files, ID3V111PresenceTest,
    ::testing::Values(PresenceCase{"empty", "", false},
                      // 127 bytes: "TAG" and 124 more, one short of a block
                      PresenceCase{"short", Block({}).substr(1), false},
                      // the block alone
                      PresenceCase{"blockAlone", Block({}), true},
                      PresenceCase{"afterAudio", Audio(5000) + Block({}), true},
                      // "tag" in lower case is no block
                      PresenceCase{"lowerCaseId", Audio(10) + Block({.id = "tag"}), false},
                      // a block followed by one more byte is no longer at the end
                      PresenceCase{"notAtEnd", Block({}) + "x", false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ID3V111ReaderTest, noBlock_clearsFieldsAndReportsNoTag) {
    clsID3V111Reader reader;
    reader.ReadID3V111Tag(Put(Audio(200) + Block({.title = "Old", .track = 3, .genre = 17})));
    ASSERT_EQ(reader.SongTitle(), "Old");
    // The second file has no block, so every field the first read filled must be cleared.
    reader.ReadID3V111Tag(Put(Audio(300)));
    EXPECT_FALSE(reader.TagPresent());
    EXPECT_EQ(reader.SongTitle(), "");
    EXPECT_EQ(reader.Genre(), "");
    EXPECT_EQ(reader.Track(), 0);
}

TEST_F(ID3V111ReaderTest, fullBlock_readsEveryField) {
    clsID3V111Reader reader;
    reader.ReadID3V111Tag(Put(Audio(64) + Block({.title = "Title",
                                                 .artist = "Artist",
                                                 .album = "Album",
                                                 .year = "1998",
                                                 .comment = "Comment",
                                                 .track = 12,
                                                 .genre = 17})));
    EXPECT_TRUE(reader.TagPresent());
    EXPECT_EQ(reader.SongTitle(), "Title");
    EXPECT_EQ(reader.Artist(), "Artist");
    EXPECT_EQ(reader.Album(), "Album");
    EXPECT_EQ(reader.Year(), "1998");
    EXPECT_EQ(reader.Comment(), "Comment");
    EXPECT_EQ(reader.Track(), 12);
    // Genre byte 17 reads as "Rock".
    EXPECT_EQ(reader.Genre(), "Rock");
}

TEST_F(ID3V111ReaderTest, determineOnly_reportsTagAndLeavesTextsEmpty) {
    clsID3V111Reader reader;
    reader.SetArtist("stale");
    // The second argument, true, only checks for the block: TagPresent is set, while the texts and
    // the track are cleared instead of filled.
    reader.ReadID3V111Tag(Put(Block({.title = "Title", .artist = "Artist", .track = 2})), true);
    EXPECT_TRUE(reader.TagPresent());
    EXPECT_EQ(reader.SongTitle(), "");
    EXPECT_EQ(reader.Artist(), "");
    EXPECT_EQ(reader.Track(), 0);
}

struct TitleCase {
    const char* name;
    std::string field; // the 30 bytes at offset 3
    std::string title;
};

class ID3V111TitleTest : public ID3V111ReaderTest,
                         public ::testing::WithParamInterface<TitleCase> {};

TEST_P(ID3V111TitleTest, read_cutsAtFirstNulAndTrimsNothing) {
    auto block = Block({});
    // Overwrites the 30-byte title field at offset 3 with the case's bytes.
    block.replace(3, 30, GetParam().field);
    clsID3V111Reader reader;
    reader.ReadID3V111Tag(Put(block));
    // The title ends at the first NUL and trailing blanks are kept; a byte above 0x7F comes back
    // in its two-byte UTF-8 form.
    EXPECT_EQ(reader.SongTitle(), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ID3V111TitleTest,
    ::testing::Values(
        TitleCase{"nulPadded", "Song" + std::string(26, '\0'), "Song"},
        TitleCase{"blankPadded", "Song" + std::string(26, ' '), "Song" + std::string(26, ' ')},
        TitleCase{"fullWidth", std::string(30, 'x'), std::string(30, 'x')},
        TitleCase{"nulFirst", std::string(1, '\0') + std::string(29, 'x'), ""},
        TitleCase{"textAfterNul", "ab" + std::string(1, '\0') + "cd" + std::string(25, ' '), "ab"},
        // E9 is "é" in the ANSI code page
        TitleCase{"ansiByte", "Caf\xE9" + std::string(26, '\0'), "Caf\xC3\xA9"}),
    [](const auto& p) { return std::string(p.param.name); });

struct GenreByteCase {
    std::uint8_t byte;
    const char* name;
};

class ID3V111GenreByteTest : public ID3V111ReaderTest,
                             public ::testing::WithParamInterface<GenreByteCase> {};

TEST_P(ID3V111GenreByteTest, read_genreByteGivesNameOrEmpty) {
    clsID3V111Reader reader;
    reader.ReadID3V111Tag(Put(Block({.track = 255, .genre = GetParam().byte})));
    EXPECT_EQ(reader.Genre(), GetParam().name);
    // Track 255 shows that the track byte is read as unsigned.
    EXPECT_EQ(reader.Track(), 255);
}

// Bytes 0 to 147 name a genre; 148 and above, including the fixtures' default of 255, give an
// empty name. Cases are named "byte" plus the number, for example byte148.
INSTANTIATE_TEST_SUITE_P(Bytes, ID3V111GenreByteTest,
                         ::testing::Values(GenreByteCase{0, "Blues"}, GenreByteCase{17, "Rock"},
                                           GenreByteCase{147, "SynthPop"}, GenreByteCase{148, ""},
                                           GenreByteCase{200, ""}, GenreByteCase{255, ""}),
                         [](const auto& testCase) {
                             return "byte" + std::to_string(testCase.param.byte);
                         });

} // namespace
