/*
 * Tests clsID3V111Writer on files in the per-test temp folder. Each test builds the file from the
 * fixtures' audio bytes and 128-byte blocks, runs the writer and then compares the file's bytes.
 * The writer takes its fields through setters and turns them into a block with BuildBlock. It
 * appends that block, or replaces an old one by way of a replacement copy that must be gone once
 * the call returns. Further tests cover removal, writes that fail part way, read-only files,
 * drive-letter paths and genre lookup; loopTurns from LoopTurnsTest counts how often the message
 * loop ran during long copies.
 */
#include "ID3V111Fixtures.h"
#include "LoopTurnsTest.h"

#include "support/FullDisk.h"
#include "tags/FileRewrite.h"
#include "tags/clsID3V111Reader.h"
#include "tags/clsID3V111Writer.h"

#include <sys/stat.h>

using id3v111fixtures::Audio;
using id3v111fixtures::Block;
using id3v111fixtures::BlockFields;
using tags::clsID3V111Reader;
using tags::clsID3V111Writer;
using tags::kRewriteBlockSize;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

class ID3V111WriterTest : public tagstest::LoopTurnsTest {
protected:
    // The base SetUp runs first so that temp exists before the two paths are built from it; the
    // copy path is the replacement copy's name in the same folder as the song.
    void SetUp() override {
        LoopTurnsTest::SetUp();
        song = temp / "song.mp3";
        copy = temp / platform::fs::kReplacementCopyName;
    }
    // Every test that writes or removes expects this to be false afterwards, so no replacement
    // copy outlives a call, whether it succeeds or fails.
    bool CopyLeft() const { return std::filesystem::exists(copy); }

    std::filesystem::path song;
    std::filesystem::path copy;
};

// Block layout checked here: "TAG" at 0, title 30 at 3, artist 30 at 33, album 30 at 63, year 4 at
// 93, comment 28 at 97, a zero at 125, track at 126 and genre at 127. A 31-character title is cut
// to 30. The UTF-8 "Café" becomes the single byte 0xE9 plus 26 blanks. "98" becomes "98" plus two
// blanks, and a 40-character comment is cut to 28.
TEST_F(ID3V111WriterTest, buildBlock_padsWithBlanksCutsAndDefaultsGenreTo255) {
    clsID3V111Writer writer;
    writer.SetSongTitle(std::string(30, 'a') + "b"); // 31 characters
    writer.SetArtist("Caf\xC3\xA9");                 // "Café"
    writer.SetYear("98");
    writer.SetComment(std::string(40, 'c'));
    writer.SetTrack(7);
    WriteBytes(song, Audio(10));
    writer.WriteID3V111Tag(song.string());
    // A genre that was never set reads back as 255, the same value GetGenre gives for a name it
    // does not know.
    EXPECT_EQ(writer.Genre(), 255); // never set: written as no genre

    const auto bytes = ReadBytes(song);
    // The file had no block, so the 128 bytes are appended after the 10 audio bytes.
    ASSERT_EQ(bytes.size(), 10u + 128u);
    const auto block = bytes.substr(10);
    EXPECT_EQ(block.substr(0, 3), "TAG");
    EXPECT_EQ(block.substr(3, 30), std::string(30, 'a'));
    EXPECT_EQ(block.substr(33, 30), "Caf\xE9" + std::string(26, ' '));
    EXPECT_EQ(block.substr(63, 30), std::string(30, ' ')); // empty album: blanks, never NULs
    EXPECT_EQ(block.substr(93, 4), "98  ");
    EXPECT_EQ(block.substr(97, 28), std::string(28, 'c'));
    EXPECT_EQ(block[125], '\0');
    EXPECT_EQ(block[126], '\x07');
    EXPECT_EQ(static_cast<unsigned char>(block[127]), 255);
}

// Genre 0 is written as 0, so zero counts as a real genre and not as "unset"; GetGenre("SynthPop")
// gives 147, which ends up as the file's last byte.
TEST_F(ID3V111WriterTest, genreSet_writesItsIndex) {
    clsID3V111Writer writer;
    writer.SetGenre(0);
    // BuildBlock works without any file, so the expected block can be computed separately from the
    // write.
    EXPECT_EQ(static_cast<unsigned char>(writer.BuildBlock()[127]), 0);
    writer.SetGenre(writer.GetGenre("SynthPop"));
    WriteBytes(song, Audio(1));
    writer.WriteID3V111Tag(song.string());
    EXPECT_EQ(static_cast<unsigned char>(ReadBytes(song).back()), 147);
}

// The old block (title "Old", genre 1) is replaced. The reader hands back the fields blank-padded
// to their full width, and gives the genre by its table name "Pop" even though "pop" was looked
// up.
TEST_F(ID3V111WriterTest, roundTrip_readerGetsWhatWriterWrote) {
    clsID3V111Writer writer;
    writer.SetSongTitle("Yesterday");
    writer.SetArtist("The Beatles");
    writer.SetAlbum("Help!");
    writer.SetYear("1965");
    writer.SetComment("remastered");
    writer.SetTrack(13);
    writer.SetGenre(writer.GetGenre("pop"));
    WriteBytes(song, Audio(3000) + Block({.title = "Old", .genre = 1}));
    writer.WriteID3V111Tag(song.string());

    clsID3V111Reader reader;
    reader.ReadID3V111Tag(song.string());
    ASSERT_TRUE(reader.TagPresent());
    // Fields are padded with blanks and read back whole.
    EXPECT_EQ(reader.SongTitle(), id3v111fixtures::Field("Yesterday", 30, ' '));
    EXPECT_EQ(reader.Artist(), id3v111fixtures::Field("The Beatles", 30, ' '));
    EXPECT_EQ(reader.Album(), id3v111fixtures::Field("Help!", 30, ' '));
    EXPECT_EQ(reader.Year(), "1965");
    EXPECT_EQ(reader.Comment(), id3v111fixtures::Field("remastered", 28, ' '));
    EXPECT_EQ(reader.Track(), 13);
    EXPECT_EQ(reader.Genre(), "Pop");
}

// The 9000-byte stale copy is longer than the 5128-byte result; the file must still come out
// exactly audio plus the new block, and the copy must be removed.
TEST_F(ID3V111WriterTest, fileWithBlock_replacesBlockThroughCopy) {
    const auto audio = Audio(5000);
    WriteBytes(song, audio + Block({.title = "Old"}));
    // A stale copy longer than the result leaves no trace.
    WriteBytes(copy, std::string(9000, 'z'));
    clsID3V111Writer writer;
    writer.SetSongTitle("New");
    writer.WriteID3V111Tag(song.string());
    // All 5000 audio bytes are kept unchanged, and only the last 128 bytes now differ.
    EXPECT_EQ(ReadBytes(song), audio + writer.BuildBlock());
    EXPECT_FALSE(CopyLeft());
}

TEST_F(ID3V111WriterTest, fileWithoutBlock_getsBlockAppended) {
    const auto audio = Audio(700);
    WriteBytes(song, audio);
    clsID3V111Writer writer;
    writer.SetAlbum("A");
    writer.WriteID3V111Tag(song.string());
    EXPECT_EQ(ReadBytes(song), audio + writer.BuildBlock());
    EXPECT_FALSE(CopyLeft());
}

// A file that is nothing but a 128-byte block, with no audio before it, is left untouched by both
// removal and writing, even with a new title set.
TEST_F(ID3V111WriterTest, blockAlone_isLeftAsItWas) {
    const auto old = Block({.title = "Only"});
    WriteBytes(song, old);
    clsID3V111Writer writer;
    writer.SetSongTitle("New");
    writer.RemoveID3V111Tag(song.string());
    EXPECT_EQ(ReadBytes(song), old);
    writer.WriteID3V111Tag(song.string());
    EXPECT_EQ(ReadBytes(song), old);
    EXPECT_FALSE(CopyLeft());
}

// Removing from a file without a block changes nothing, and neither call on a path that does not
// exist creates a file or a copy.
TEST_F(ID3V111WriterTest, remove_withoutBlockOrFile_changesNothing) {
    WriteBytes(song, Audio(400));
    clsID3V111Writer writer;
    writer.RemoveID3V111Tag(song.string());
    EXPECT_EQ(ReadBytes(song), Audio(400));
    writer.RemoveID3V111Tag((temp / "none.mp3").string());
    writer.WriteID3V111Tag((temp / "none.mp3").string());
    EXPECT_FALSE(std::filesystem::exists(temp / "none.mp3"));
    EXPECT_FALSE(CopyLeft());
}

// One removal case: how much audio sits before the block, and how many loop turns the rewrite
// should take.
struct RemoveCase {
    std::int64_t audio; // bytes before the block
    int loopTurns;      // the message loop runs between blocks only
};

class ID3V111RemoveTest : public ID3V111WriterTest,
                          public ::testing::WithParamInterface<RemoveCase> {};

// The comparison is written as EXPECT_TRUE of == so that a failure does not print the up to 2 *
// kRewriteBlockSize bytes of both strings.
TEST_P(ID3V111RemoveTest, remove_keepsEveryByteBeforeTheBlock) {
    const auto audio = Audio(static_cast<std::size_t>(GetParam().audio));
    WriteBytes(song, audio + Block({.title = "x"}));
    clsID3V111Writer writer;
    writer.RemoveID3V111Tag(song.string());
    EXPECT_TRUE(ReadBytes(song) == audio);
    EXPECT_EQ(loopTurns, GetParam().loopTurns);
    EXPECT_FALSE(CopyLeft());
}

// Audio of 1 byte or exactly kRewriteBlockSize bytes fits one block, so there are 0 turns.
// kRewriteBlockSize + 1 needs two blocks, so 1 turn. 2 * kRewriteBlockSize is exactly two blocks
// and still 1 turn, which shows the loop runs between blocks and not after the last one.
INSTANTIATE_TEST_SUITE_P(Sizes, ID3V111RemoveTest,
                         ::testing::Values(RemoveCase{1, 0}, RemoveCase{kRewriteBlockSize, 0},
                                           RemoveCase{kRewriteBlockSize + 1, 1},
                                           RemoveCase{2 * kRewriteBlockSize, 1}),
                         [](const auto& testCase) {
                             // Each case is named by its audio size, e.g. "audio1", which keeps
                             // the generated test names unique and valid.
                             return "audio" + std::to_string(testCase.param.audio);
                         });

// The audio is kRewriteBlockSize + 500 bytes, so the copy takes two blocks before the new 128-byte
// block. The first limit stops the copy 10 bytes into its second block; the second stops it 64
// bytes into the new block. Both times the song must keep its old bytes and the copy must be gone.
TEST_F(ID3V111WriterTest, writeFailsPartWay_fileKeepsOldBlockAndCopyIsGone) {
    const auto old =
        Audio(static_cast<std::size_t>(kRewriteBlockSize) + 500) + Block({.title = "Old"});
    WriteBytes(song, old);
    clsID3V111Writer writer;
    writer.SetSongTitle("New");

    // The copy fails after its first block, then in the middle of the new block.
    for (const auto limit : {kRewriteBlockSize + 10, kRewriteBlockSize + 500 + 64}) {
        // The limit lasts for one turn of the loop, so each write attempt meets only its own
        // limit.
        const testsupport::ScopedFullDisk fullDisk(limit);
        writer.WriteID3V111Tag(song.string());
        EXPECT_TRUE(ReadBytes(song) == old) << limit;
        EXPECT_FALSE(CopyLeft()) << limit;
    }
    // Removal under a limit that stops the copy 10 bytes into its second block must also leave the
    // song as it was.
    const testsupport::ScopedFullDisk fullDisk(kRewriteBlockSize + 10);
    writer.RemoveID3V111Tag(song.string());
    EXPECT_TRUE(ReadBytes(song) == old);
    EXPECT_FALSE(CopyLeft());
}

// The loop runs once for a file with a block and once for one without. After each turn the mode
// goes back to 0644 so that the next WriteBytes, and the temp folder's removal, can change the
// file.
TEST_F(ID3V111WriterTest, readOnlyFile_isLeftAsItWas) {
    clsID3V111Writer writer;
    writer.SetSongTitle("New");
    for (const auto& content : {Audio(300) + Block({.title = "Old"}), Audio(300)}) {
        WriteBytes(song, content);
        ::chmod(song.c_str(), 0444);
        writer.WriteID3V111Tag(song.string());
        writer.RemoveID3V111Tag(song.string());
        EXPECT_EQ(ReadBytes(song), content);
        EXPECT_FALSE(CopyLeft());
        ::chmod(song.c_str(), 0644);
    }
}

// The "e:" drive is mapped to temp/ipod, so a path with a drive letter and backslashes must reach
// the file under that folder and rewrite it there.
TEST_F(ID3V111WriterTest, programPath_rewritesFileOnMappedDrive) {
    MapDrive("e:", temp / "ipod");
    const auto audio = Audio(90);
    WriteBytes(temp / "ipod" / "iPod_Control" / "Music" / "F01" / "ABCD.mp3",
               audio + Block({.title = "Old"}));
    clsID3V111Writer writer;
    writer.SetSongTitle("New");
    writer.WriteID3V111Tag("e:\\iPod_Control\\Music\\F01\\ABCD.mp3");
    EXPECT_EQ(ReadBytes(temp / "ipod" / "iPod_Control" / "Music" / "F01" / "ABCD.mp3"),
              audio + writer.BuildBlock());
}

// A genre name and the index GetGenre must return for it.
struct GetGenreCase {
    const char* text;
    int index;
};

class ID3V111GetGenreTest : public ::testing::TestWithParam<GetGenreCase> {};

// Each lookup uses a new writer, so no earlier SetGenre can change the result.
TEST_P(ID3V111GetGenreTest, getGenre_matchesIgnoringCaseOnly) {
    EXPECT_EQ(clsID3V111Writer().GetGenre(GetParam().text), GetParam().index);
}

// Only case is ignored. A leading or trailing blank, or empty text, gives 255. "psychadelic" gives
// 67 while "Psychedelic" gives 255, so only the spelling in the genre table matches; "rock & roll"
// gives 78.
INSTANTIATE_TEST_SUITE_P(Names, ID3V111GetGenreTest,
                         ::testing::Values(GetGenreCase{"rock", 17}, GetGenreCase{"SYNTHPOP", 147},
                                           GetGenreCase{"Blues", 0},
                                           GetGenreCase{"rock & roll", 78},
                                           GetGenreCase{"Rock ", 255}, GetGenreCase{" Rock", 255},
                                           GetGenreCase{"", 255}, GetGenreCase{"Psychedelic", 255},
                                           GetGenreCase{"psychadelic", 67},
                                           GetGenreCase{"Synthpop ", 255}),
                         [](const auto& testCase) {
                             // The text with its blanks and ampersands spelled out: "rock & roll"
                             // is rock_and_roll.
                             std::string name;
                             // GoogleTest allows only letters, digits and underscores in parameter
                             // names, and they must be unique. Blanks become "_" and "&" becomes
                             // "and", so " Rock" and "Rock " turn into the distinct names "_Rock"
                             // and "Rock_".
                             for (const char* c = testCase.param.text; *c != '\0'; ++c) {
                                 name += *c == ' '   ? std::string("_")
                                         : *c == '&' ? std::string("and")
                                                     : std::string(1, *c);
                             }
                             // Empty text would give an empty name, which GoogleTest rejects, so
                             // that case is named "empty".
                             return name.empty() ? std::string("empty") : name;
                         });

} // namespace

namespace {

// The writer is given the block as it was read. Only the bytes whose values actually change may
// differ from it; everything else, including NUL filling and genre 200, must be kept.
TEST(ID3V111WriterStoredBlock, buildBlock_keepsWhatTheValuesDoNotChange) {
    // title "Song" NUL-filled, artist "Band", year 1999, a 30-character comment running
    // through bytes 125 and 126, genre 200 (no name).
    auto old = Block({.title = "Song", .artist = "Band", .year = "1999", .genre = 200});
    // Written at 97, these 30 characters fill bytes 97 to 126. Byte 125 is then 'r' and byte 126
    // is 's', so there is no zero before a track byte.
    const std::string comment30 = "A comment of thirty characters";
    old.replace(97, 30, comment30);
    struct Case {
        const char* name;
        std::string title;
        std::uint8_t track;
        std::uint8_t genre;
        std::string comment;
        std::string expected;
    };
    // Returns a copy of old with bytes replaced from the given offset onward; old itself stays as
    // it is for the next case.
    auto with = [&](std::size_t at, const std::string& bytes) {
        auto b = old;
        b.replace(at, bytes.size(), bytes);
        return b;
    };
    // In "unchanged" the track is 's', which is byte 126 as a track reads, and the comment is the
    // first 28 characters, so every value matches the stored block and no byte changes. A new
    // title is blank-filled to 30. Genre 17 puts 0x11 at 127. Track 3 makes bytes 125 and 126
    // become 0 and 3. A new comment is 28 bytes followed by a zero at 125, while byte 126 keeps
    // 's'.
    const std::vector<Case> cases = {
        // The values as the reader gives them (and the form writes back): the block as it was.
        {"unchanged", "Song", 's', 255, comment30.substr(0, 28), old},
        {"a new title: blank-filled; the rest kept", "New", 's', 255, comment30.substr(0, 28),
         with(3, "New" + std::string(27, ' '))},
        {"a named genre replaces 200", "Song", 's', 17, comment30.substr(0, 28), with(127, "\x11")},
        {"a new track: byte 125 no longer part of a comment", "Song", 3, 255,
         comment30.substr(0, 28), with(125, std::string("\0\x03", 2))},
        {"a new comment: byte 125 zero", "Song", 's', 255, "Other",
         with(97, "Other" + std::string(23, ' ') + std::string(1, '\0'))},
    };
    // Each case starts from a new writer given the same old block, so no case sees values set by
    // an earlier one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clsID3V111Writer writer;
        writer.SetStoredBlock(old);
        writer.SetSongTitle(c.title);
        writer.SetArtist("Band");
        writer.SetYear("1999");
        writer.SetComment(c.comment);
        writer.SetTrack(c.track);
        writer.SetGenre(c.genre);
        EXPECT_EQ(writer.BuildBlock(), c.expected);
    }
}

} // namespace
