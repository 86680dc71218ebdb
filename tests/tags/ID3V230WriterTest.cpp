/*
 * Tests the ID3v2.3 writer on files in a temporary folder: each test sets properties on a
 * clsID3V230Writer, writes or removes the tag of a seeded file, and compares the bytes read back.
 * FramesOf and IdsOf take the written tag apart frame by frame so single frames can be checked,
 * and the fixture's Write seeds, writes and rereads in one step. Later tests give the writer a
 * clsID3V230Reader's stored tag to show which old frames survive. The LoopTurnsTest base counts
 * message-loop turns during long copies, and most tests check that no replacement copy is left
 * behind.
 */
#include "ID3V230Fixtures.h"
#include "LoopTurnsTest.h"

#include "platform/fs/FileReplacement.h"
#include "tags/ID3V230TagLayout.h"
#include "tags/clsID3V230Reader.h"
#include "tags/clsID3V230Writer.h"

#include <functional>
#include <unistd.h>

using namespace id3fixtures;
using tags::clsID3V230Reader;
using tags::clsID3V230Writer;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// The frames of a written tag as (id, size field, data); every size is plain.
struct Frame {
    std::string id;
    std::string sizeBytes;
    std::string data;
};

// The walk starts after the 10-byte tag header and continues while a whole 10-byte frame header
// still fits before the tag's end. Each size is read as plain big-endian, which holds for the
// writer's frames and for small sizes in the fixtures.
std::vector<Frame> FramesOf(const std::string& file) {
    // The optional is dereferenced without a check, so this is only called on files that begin
    // with a tag.
    const auto extent = *tags::ID3V230TagLayout::TagExtent(file);
    std::vector<Frame> frames;
    std::size_t at = 10;
    while (at + 10 <= static_cast<std::size_t>(extent)) {
        Frame f{file.substr(at, 4), file.substr(at + 4, 4), {}};
        const std::array<std::uint8_t, 4> b = {
            static_cast<std::uint8_t>(f.sizeBytes[0]), static_cast<std::uint8_t>(f.sizeBytes[1]),
            static_cast<std::uint8_t>(f.sizeBytes[2]), static_cast<std::uint8_t>(f.sizeBytes[3])};
        const auto size = tags::ID3V230TagLayout::DecodePlain(b);
        // substr clamps at the end of the file, so a size that runs past the data yields a shorter
        // frame and no exception.
        f.data = file.substr(at + 10, size);
        frames.push_back(f);
        // The next frame starts right after this one's header and data. Padding would be read as
        // frames with an id of four NULs and size 0.
        at += 10 + size;
    }
    return frames;
}

std::vector<std::string> IdsOf(const std::string& file) {
    std::vector<std::string> ids;
    for (const auto& f : FramesOf(file)) {
        ids.push_back(f.id);
    }
    return ids;
}

// temp comes from the forms fixture. Every write goes to the same song.mp3, so each case reseeds
// the file before writing.
class ID3V230WriterTest : public tagstest::LoopTurnsTest {
protected:
    std::filesystem::path song() const { return temp / "song.mp3"; }
    std::string Write(clsID3V230Writer& writer, const std::string& before) {
        WriteBytes(song(), before);
        writer.WriteID3V230Tag(song().string());
        return ReadBytes(song());
    }
    // The file named by kReplacementCopyName must be gone after a write, whether it succeeded or
    // failed.
    void ExpectNoCopies() const {
        EXPECT_FALSE(std::filesystem::exists(temp / platform::fs::kReplacementCopyName));
    }
};

// The old tag is 10 header bytes + 14 for TIT2 "Old" (10 header, encoding byte, 3 characters) +
// 476 zero bytes = 500. The new tag has no padding, so the audio follows at byte 42.
TEST_F(ID3V230WriterTest, songAndLa_replacesA500ByteTag) {
    const std::string audio = Audio(3000);
    // Old tag: 10-byte header and 490 bytes of frames and padding.
    const auto old = Tag(SafeFrame("TIT2", Text("Old")) + std::string(476, '\0'));
    ASSERT_EQ(old.size(), 500u);
    clsID3V230Writer writer;
    writer.SetSongTitle("Song");
    writer.SetLyrics("La");
    const auto after = Write(writer, old + audio);
    // Size field 0x20 = 32: TIT2 is 10 + 5 (encoding byte + "Song"), and USLT is 10 + 7 (encoding
    // byte, "eng", the empty description's NUL, "La").
    const std::string expectedTag("ID3\x03\0\0\0\0\0\x20"
                                  "TIT2\0\0\0\x05\0\0\0Song"
                                  "USLT\0\0\0\x07\0\0\0eng\0La",
                                  42);
    EXPECT_EQ(after, expectedTag + audio);
    ExpectNoCopies();
}

// With no property set, the writer drops the old tag, keeps the audio and the trailing ID3v1
// block, and leaves a file without a tag as it was.
TEST_F(ID3V230WriterTest, nothingToWrite_removesTheOldTagOnly) {
    const std::string audio = Audio(500) + ID3v1Block("Title", 3, 17);
    clsID3V230Writer writer;
    EXPECT_EQ(Write(writer, Tag(SafeFrame("TIT2", Text("Old"))) + audio), audio);
    EXPECT_EQ(Write(writer, audio), audio);
    ExpectNoCopies();
}

// The COMM data is the encoding byte, a three-byte language, an empty description NUL and the
// text: 1 + 3 + 1 + 4 = 9. "English" and "" both fall back to "eng".
TEST_F(ID3V230WriterTest, comment_languageCodeFromLanguageWhenThreeCharacters) {
    struct Case {
        const char* language;
        std::string comm;
    };
    for (const auto& c : std::vector<Case>{{"English", std::string("\0eng\0Nice", 9)},
                                           {"deu", std::string("\0deu\0Nice", 9)},
                                           {"", std::string("\0eng\0Nice", 9)}}) {
        SCOPED_TRACE(c.language);
        clsID3V230Writer writer;
        writer.SetComment("Nice");
        writer.SetLanguage(c.language);
        const auto frames = FramesOf(Write(writer, Audio(10)));
        ASSERT_GE(frames.size(), 1u);
        EXPECT_EQ(frames[0].id, "COMM");
        // For 9 the synchsafe and plain encodings are the same bytes.
        EXPECT_EQ(frames[0].sizeBytes, Synchsafe(9));
        EXPECT_EQ(frames[0].data, c.comm);
        // A TLAN frame holding the language as given follows only when a language was set.
        if (*c.language != '\0') {
            ASSERT_EQ(frames.size(), 2u);
            EXPECT_EQ(frames[1].id, "TLAN");
            EXPECT_EQ(frames[1].data, Text(c.language));
        }
        // The prefixed text is stored back.
        EXPECT_EQ(writer.Comment(), c.comm.substr(1));
    }
}

// 127 title characters plus the encoding byte make 128. Lyrics make 1 + 3 ("eng") + 1 (NUL) + 123
// = 128 as well.
TEST_F(ID3V230WriterTest, sizes_everyFramePlain) {
    clsID3V230Writer writer;
    writer.SetSongTitle(std::string(127, 't'));
    writer.SetLyrics(std::string(123, 'l'));
    const auto frames = FramesOf(Write(writer, Audio(10)));
    ASSERT_EQ(frames.size(), 2u);
    // 128 in a text frame as ID3v2.3 gives it (not the synchsafe 00 00 01 00 of older tags).
    EXPECT_EQ(frames[0].sizeBytes, Bytes4(0, 0, 0, 0x80));
    EXPECT_EQ(frames[1].sizeBytes, Bytes4(0, 0, 0, 0x80));
    EXPECT_EQ(frames[1].data, Text(std::string("eng\0", 4) + std::string(123, 'l')));
}

// The URL splits at each '|' into "a", "" and "b", one frame per part in that order. Each frame
// holds an encoding byte, an empty description NUL and the URL, so the empty part gives a 2-byte
// frame.
TEST_F(ID3V230WriterTest, urls_everyPartOneFrameEmptyOnesIncluded) {
    clsID3V230Writer writer;
    writer.SetURL("a||b");
    const auto frames = FramesOf(Write(writer, Audio(10)));
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].data, std::string("\0\0a", 3));
    EXPECT_EQ(frames[1].sizeBytes, Synchsafe(2));
    EXPECT_EQ(frames[2].data, std::string("\0\0b", 3));
}

// The frame order is fixed by the writer, not by the order of the setter calls. The two APIC
// frames are indices 16 and 17.
TEST_F(ID3V230WriterTest, allProperties_frameOrderAndReadBack) {
    WriteBytes(temp / "a.JPEG", "JPEGDATA");
    WriteBytes(temp / "b.png", "PNGDATA");
    clsID3V230Writer writer;
    writer.SetSubTitle("Sub");
    writer.SetLanguage("deu");
    writer.SetGraphic((temp / "a.JPEG").string() + "|" + (temp / "missing.jpg").string() + "|" +
                      (temp / "b.png").string());
    writer.SetGraphicType("3|x|4.4");
    writer.SetGraphicTitle("Front||Back");
    writer.SetLyrics("Lyrics");
    writer.SetSyncLyrics("[00:01]One");
    writer.SetComposer("Comp");
    writer.SetOriginalArtist("Orig");
    writer.SetCopyright("Copy");
    writer.SetURL("http://u");
    writer.SetEncodedBy("Enc");
    writer.SetSongTitle("Caf\xC3\xA9");
    writer.SetArtist("Artist");
    writer.SetAlbum("Album");
    writer.SetYear("2001");
    writer.SetComment("Com");
    writer.SetTrack("5/12");
    writer.SetGenre("Rock");
    // Three pictures are named but the middle file does not exist. Its type part "x" is never
    // checked, so the write still goes ahead.
    const auto after = Write(writer, Audio(100));
    EXPECT_EQ(IdsOf(after),
              (std::vector<std::string>{"TIT2", "TPE1", "TALB", "TYER", "TRCK", "TCON", "COMM",
                                        "TCOM", "TOPE", "TLAN", "TIT3", "TCOP", "TENC", "WXXX",
                                        "USLT", "SYLT", "APIC", "APIC"}));
    const auto frames = FramesOf(after);
    // Titles are written in the ANSI code page, one byte per character.
    EXPECT_EQ(frames[0].data, Text("Caf\xE9"));
    // A JPEG in capitals gives image/jpg, a PNG "image/" alone; the missing picture is skipped.
    EXPECT_EQ(frames[16].data, ApicData("image/jpg", "Front", "JPEGDATA"));
    // 26 bytes: ten fixed bytes, the subtype "jpg" (3), "Front" (5) and the eight picture bytes.
    // This is the same sum as for the empty picture further down.
    EXPECT_EQ(frames[16].sizeBytes, Plain(10 + 3 + 5 + 8));
    EXPECT_EQ(frames[17].data, ApicData("image/", "Back", "PNGDATA", 4));

    // Reading the file back checks that the writer's output is a tag the reader accepts. The ANSI
    // title returns as UTF-8, the track pair splits into 5 and 12, and types 3 and 4 read as Front
    // Cover and Back Cover.
    clsID3V230Reader reader;
    reader.ReadID3V230Tag(song().string());
    EXPECT_TRUE(reader.TagPresent());
    EXPECT_EQ(reader.SongTitle(), "Caf\xC3\xA9");
    EXPECT_EQ(reader.Comment(), "Com");
    EXPECT_EQ(reader.lyrics(), "Lyrics");
    EXPECT_EQ(reader.syncLyrics(), "[00:01]One");
    EXPECT_EQ(reader.Track(), 5);
    EXPECT_EQ(reader.Tracks(), 12);
    EXPECT_EQ(reader.URL(), "http://u");
    EXPECT_EQ(reader.GraphicExtended(), "Front Cover|Back Cover");
    EXPECT_EQ(reader.GraphicTitle(), "Front|Back");
    EXPECT_EQ(reader.Language(), "deu");
    // The audio after the tag must come through byte for byte.
    EXPECT_EQ(ReadBytes(song()).substr(ReadBytes(song()).size() - 100), Audio(100));
}

// A type part must be a whole number from 0 to 255. With several existing pictures each needs its
// own type and title part, while a single picture takes the whole strings ("x|y" becomes its
// title). A failing case must leave the old tag untouched.
TEST_F(ID3V230WriterTest, pictures_badTypeOrMissingPartFailsTheWrite) {
    WriteBytes(temp / "a.jpg", "JPEG");
    WriteBytes(temp / "empty.jpg", "");
    struct Case {
        const char* name;
        std::string graphic;
        std::string type;
        std::string title;
        bool written;
    };
    const auto a = (temp / "a.jpg").string();
    const std::vector<Case> cases = {
        {"type not a number", a, "cover", "", false},
        {"type above 255", a, "256", "", false},
        {"no type part", a + "|" + a, "3", "x|y", false},
        {"no title part", a + "|" + a, "3|3", "x", false},
        {"one picture owns its texts whole", a, "3", "x|y", true},
        {"missing picture needs no parts", a + "|" + (temp / "none.jpg").string(), "3", "x", true},
        {"empty picture file", (temp / "empty.jpg").string(), "0", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Tag(SafeFrame("TIT2", Text("Old"))) + Audio(50);
        clsID3V230Writer writer;
        writer.SetGraphic(c.graphic);
        writer.SetGraphicType(c.type);
        writer.SetGraphicTitle(c.title);
        const auto after = Write(writer, before);
        EXPECT_EQ(after != before, c.written);
        ExpectNoCopies();
    }
    // The empty picture: frame size 10 + subtype + description.
    clsID3V230Writer writer;
    writer.SetGraphic((temp / "empty.jpg").string());
    writer.SetGraphicType("0");
    const auto frames = FramesOf(Write(writer, Audio(5)));
    ASSERT_EQ(frames.size(), 1u);
    // With an empty description and no picture bytes, 13 is ten fixed bytes plus the subtype
    // "jpg".
    EXPECT_EQ(frames[0].sizeBytes, Plain(13));
}

TEST_F(ID3V230WriterTest, syncLyrics_entriesSizeAndUnparsableLines) {
    clsID3V230Writer writer;
    writer.SetSyncLyrics("[00:05]Hello\r\nno time here\r\n[01:30]Bye");
    const auto frames = FramesOf(Write(writer, Audio(5)));
    ASSERT_EQ(frames.size(), 1u);
    // 27 = 7 header bytes (encoding, "eng", millisecond time format 2, lyrics content type 1,
    // empty descriptor NUL) + 11 for "Hello" (text, NUL, 4-byte time, 0x0A) + 9 for "Bye". The
    // line without a time is left out.
    EXPECT_EQ(frames[0].sizeBytes, Plain(27));
    // [00:05] gives 5000 ms and [01:30] gives 90,000 ms, each stored as four plain bytes.
    EXPECT_EQ(frames[0].data, std::string("\0eng\x02\x01\0", 7) + "Hello" + Nul() + Plain(5000) +
                                  "\x0A" + "Bye" + Nul() + Plain(90'000) + "\x0A");

    struct Case {
        const char* lines;
        std::vector<std::string> ids;
    };
    // A line opening with ']' drops the whole SYLT frame, lines without brackets give an SYLT
    // frame with no entries, and unreadable times become 0. None of these shows a dialog.
    for (const auto& c :
         std::vector<Case>{{"]bad\r\n[00:01]x", {"TIT2"}},    // cannot be taken apart: no SYLT
                           {"no brackets", {"TIT2", "SYLT"}}, // a SYLT without entries
                           {"[a:b]x\r\n[1]y", {"TIT2", "SYLT"}}}) { // times 0
        SCOPED_TRACE(c.lines);
        clsID3V230Writer w;
        w.SetSongTitle("T");
        w.SetSyncLyrics(c.lines);
        EXPECT_EQ(IdsOf(Write(w, Audio(5))), c.ids);
    }
    EXPECT_EQ(dialogs.Count(), 0u);
}

// 99,999,999 minutes in milliseconds is more than four bytes can hold. The writer reports
// "Overflow" with no icon and leaves the file as it was, old title included.
TEST_F(ID3V230WriterTest, syncLyrics_timeTooLarge_showsMessageAndLeavesFile) {
    const std::string before = Tag(SafeFrame("TIT2", Text("Old"))) + Audio(50);
    clsID3V230Writer writer;
    writer.SetSongTitle("New");
    writer.SetSyncLyrics("[99999999:00]x");
    EXPECT_EQ(Write(writer, before), before);
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].text, "Overflow");
    EXPECT_EQ(dialogs.Shown()[0].icon, platform::MsgIcon::None);
    ExpectNoCopies();
}

// A 100,000-byte copy left over from an earlier run must not stop the write or stay behind. The
// ID3v1 block at the end is kept.
TEST_F(ID3V230WriterTest, id3v1BlockAndStaleCopy) {
    const auto v1 = ID3v1Block("Title", 3, 17);
    WriteBytes(temp / platform::fs::kReplacementCopyName, std::string(100'000, 'x'));
    clsID3V230Writer writer;
    writer.SetArtist("A");
    const auto after = Write(writer, Tag(SafeFrame("TIT2", Text("Old"))) + Audio(300) + v1);
    EXPECT_EQ(after, Tag(SafeFrame("TPE1", Text("A"))) + Audio(300) + v1);
    ExpectNoCopies();
}

// The audio is copied in blocks of 2,097,152 bytes, and the loop turns once between two blocks:
// one block gives no turn, one byte more gives one turn, and three blocks give two turns.
TEST_F(ID3V230WriterTest, blocks_messageLoopRunsBetweenBlocks) {
    struct Case {
        std::size_t audio;
        int turns;
    };
    for (const auto& c : std::vector<Case>{{2'097'152, 0}, {2'097'153, 1}, {3 * 2'097'152, 2}}) {
        SCOPED_TRACE(c.audio);
        const auto audio = Audio(c.audio);
        clsID3V230Writer writer;
        writer.SetSongTitle("T");
        WriteBytes(song(), Tag(SafeFrame("TIT2", Text("Old"))) + audio);
        // loopTurns also counts turns from the earlier cases, so it is reset before each write.
        loopTurns = 0;
        writer.WriteID3V230Tag(song().string());
        EXPECT_EQ(loopTurns, c.turns);
        EXPECT_TRUE(ReadBytes(song()) == Tag(SafeFrame("TIT2", Text("T"))) + audio);
    }
}

// The header claims 5000 bytes of frames, but the file is shorter. Writing and removing both leave
// every byte as it was.
TEST_F(ID3V230WriterTest, oldTagLongerThanFile_leavesFileUnchanged) {
    const std::string before = Header(5000) + SafeFrame("TIT2", Text("Old")) + Audio(100);
    clsID3V230Writer writer;
    writer.SetSongTitle("New");
    EXPECT_EQ(Write(writer, before), before);
    clsID3V230Writer remover;
    remover.RemoveID3V230Tag(song().string());
    EXPECT_EQ(ReadBytes(song()), before);
    ExpectNoCopies();
}

// 300,000,000 bytes is more than a synchsafe size can state (at most 268,435,455). The write is
// given up before the file is touched.
TEST_F(ID3V230WriterTest, tagBeyondSynchsafeLimit_leavesFileUnchanged) {
    // A sparse picture file of 300 MB: the tag could not state its size.
    const auto big = temp / "big.jpg";
    WriteBytes(big, "");
    std::filesystem::resize_file(big, 300'000'000);
    const std::string before = Tag(SafeFrame("TIT2", Text("Old"))) + Audio(100);
    clsID3V230Writer writer;
    writer.SetSongTitle("New");
    writer.SetGraphic(big.string());
    writer.SetGraphicType("3");
    EXPECT_EQ(Write(writer, before), before);
    ExpectNoCopies();
}

// Removal also drops a version-4 tag, empties a file that holds only a tag, and does not treat a
// lower-case "id3" as a tag.
TEST_F(ID3V230WriterTest, remove_tagOfAnyVersion) {
    const auto audio = Audio(700);
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    };
    for (const auto& c : std::vector<Case>{
             {"version 3", Tag(SafeFrame("TIT2", Text("x"))) + audio, audio},
             {"version 4", Header(20, 0, 4) + std::string(20, 'z') + audio, audio},
             {"tag alone", Tag(SafeFrame("TIT2", Text("x"))), ""},
             {"no tag", audio, audio},
             {"lower-case id3", "id3" + audio, "id3" + audio},
         }) {
        SCOPED_TRACE(c.name);
        WriteBytes(song(), c.before);
        clsID3V230Writer writer;
        writer.RemoveID3V230Tag(song().string());
        EXPECT_EQ(ReadBytes(song()), c.after);
        ExpectNoCopies();
    }
    // On a file that does not exist, neither call may leave a copy behind.
    clsID3V230Writer writer;
    writer.RemoveID3V230Tag((temp / "none.mp3").string());
    writer.WriteID3V230Tag((temp / "none.mp3").string());
    EXPECT_FALSE(std::filesystem::exists(temp / platform::fs::kReplacementCopyName));
}

// The path uses the mapped drive, backslashes and "MUSIC" in other case. Afterwards the folder
// holds only a.mp3, so the copy was made beside the file and then removed.
TEST_F(ID3V230WriterTest, drivePath_copyLiesBesideTheFile) {
    MapDrive("e:", temp / "ipod");
    std::filesystem::create_directories(temp / "ipod" / "Music");
    const auto file = temp / "ipod" / "Music" / "a.mp3";
    WriteBytes(file, Tag(SafeFrame("TIT2", Text("Old"))) + Audio(20));
    clsID3V230Writer writer;
    writer.SetSongTitle("New");
    writer.WriteID3V230Tag("e:\\MUSIC\\a.mp3");
    EXPECT_EQ(ReadBytes(file), Tag(SafeFrame("TIT2", Text("New"))) + Audio(20));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp / "ipod" / "Music"),
                            std::filesystem::directory_iterator()),
              1);
}

// Frames whose value is unchanged keep their exact bytes, including a plain size, flags,
// compression and unknown ids. A changed value gets a new plain frame in the old one's place, and
// a new value gets a frame after the old ones. Every case loses the 30 padding bytes.
TEST_F(ID3V230WriterTest, storedTag_keepsUnchangedFramesInPlaceAndChangesOnlyWhatDiffers) {
    // An old tag as another program wrote it: a title with a plain size, a composer, a TXXX
    // with flags, a compressed picture, a described comment, an old lyric, a PRIV, padding.
    const auto title = RawFrame("TIT2", Plain(5), Text("Old "));
    const auto composer = SafeFrame("TCOM", Text("Composer"));
    const auto txxx = RawFrame("TXXX", Plain(4), Text(std::string("a\0b", 3)), 0x40, 0);
    const auto apic = PlainFrame("APIC", ApicData("image/png", "C", "P"), 0x80);
    const auto comm = SafeFrame("COMM", Text(std::string("deudesc\0text", 12)));
    const auto uslt = PlainFrame("USLT", Text(std::string("eng\0old lyric", 13)));
    const auto priv = PlainFrame("PRIV", std::string("own\0\x01\x02", 6));
    const auto before =
        Tag(title + composer + txxx + apic + comm + uslt + priv + std::string(30, '\0')) +
        Audio(64);
    struct Case {
        const char* name;
        std::function<void(clsID3V230Writer&)> set;
        std::string frames;
    };
    const std::vector<Case> cases = {
        {"values as read change nothing",
         [](auto& w) {
             w.SetSongTitle("Old ");
             w.SetComment("text");
             w.SetLyrics("old lyric");
             // A track of "0" and an empty year count as no value, so neither adds a frame.
             w.SetTrack("0");
             w.SetYear("");
         },
         title + composer + txxx + apic + comm + uslt + priv},
        {"a trimmed title replaces its frame in place", [](auto& w) { w.SetSongTitle("Old"); },
         PlainFrame("TIT2", Text("Old")) + composer + txxx + apic + comm + uslt + priv},
        {"a new comment keeps language and description", [](auto& w) { w.SetComment("new"); },
         title + composer + txxx + apic +
             PlainFrame("COMM", Text(std::string("deudesc\0new", 11))) + uslt + priv},
        {"a new lyric replaces the old one in place", [](auto& w) { w.SetLyrics("La"); },
         title + composer + txxx + apic + comm +
             PlainFrame("USLT", Text(std::string("eng\0La", 6))) + priv},
        {"a value the tag had no frame for is added after the old frames",
         [](auto& w) { w.SetYear("1999"); },
         title + composer + txxx + apic + comm + uslt + priv + PlainFrame("TYER", Text("1999"))},
        {"an empty value removes nothing", [](auto& w) { w.SetSongTitle(""); },
         title + composer + txxx + apic + comm + uslt + priv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(song(), before);
        clsID3V230Reader reader;
        reader.ReadID3V230Tag(song().string());
        ASSERT_TRUE(reader.TagPresent());
        clsID3V230Writer writer;
        writer.SetStoredTag(reader.StoredTag());
        c.set(writer);
        writer.WriteID3V230Tag(song().string());
        EXPECT_EQ(ReadBytes(song()), Tag(c.frames) + Audio(64));
        ExpectNoCopies();
    }
}

// Setting the track to "4" keeps the old total of 12. The new lyric takes the English frame's
// place, and the German one stays after it.
TEST_F(ID3V230WriterTest, storedTag_trackKeepsTotalLyricsReplaceEnglishOne) {
    const auto deu = PlainFrame("USLT", Text(std::string("deu\0Lied", 8)));
    const auto eng = PlainFrame("USLT", Text(std::string("eng\0Song", 8)));
    WriteBytes(song(), Tag(SafeFrame("TRCK", Text("3/12")) + eng + deu) + Audio(10));
    clsID3V230Reader reader;
    reader.ReadID3V230Tag(song().string());
    clsID3V230Writer writer;
    writer.SetStoredTag(reader.StoredTag());
    writer.SetTrack("4");
    writer.SetLyrics("New");
    writer.WriteID3V230Tag(song().string());
    EXPECT_EQ(ReadBytes(song()), Tag(PlainFrame("TRCK", Text("4/12")) +
                                     PlainFrame("USLT", Text(std::string("eng\0New", 7))) + deu) +
                                     Audio(10));
}

// The lyric replaces only USLT frames in English with an empty description. If there are none, the
// new frame goes where a new value would go.
TEST_F(ID3V230WriterTest, storedTag_lyricsReplaceOnlyTheEnglishUndescribedOnes) {
    const auto eng = [](const std::string& text) {
        return PlainFrame("USLT", Text("eng" + std::string(1, '\0') + text));
    };
    const auto deuLa = PlainFrame("USLT", Text(std::string("deu\0La", 7)));
    const auto described = PlainFrame("USLT", Text(std::string("engLive\0x", 10)));
    // Compressed (flags 00 80): a decompressed size, then bytes that are no lyrics key.
    const auto compressed = PlainFrame("USLT", Plain(20) + "zzzz", 0x80);
    const auto album = SafeFrame("TALB", Text("Album"));
    struct Case {
        const char* name;
        std::string frames;
        std::string lyric;
        std::string expected;
    };
    // In the case with two English frames, the second is removed, not kept or replaced. A
    // compressed frame cannot be read as a lyric, so it counts as none.
    const std::vector<Case> cases = {
        {"a German lyric equal to the new one: the English one still added after it", deuLa + album,
         "La", deuLa + eng("La") + album},
        {"the English lyric as read: nothing changes", eng("La") + deuLa, "La", eng("La") + deuLa},
        {"two English undescribed: one new lyric in place of the first",
         eng("A") + deuLa + eng("B"), "New", eng("New") + deuLa},
        {"only a described one: kept, the new one after it", described + album, "New",
         described + eng("New") + album},
        {"a compressed lyric is kept, the new one after it", compressed, "New",
         compressed + eng("New")},
        {"no lyric: the new one added after the old frames", album, "New", album + eng("New")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(song(), Tag(c.frames) + Audio(10));
        clsID3V230Reader reader;
        reader.ReadID3V230Tag(song().string());
        ASSERT_TRUE(reader.TagPresent());
        clsID3V230Writer writer;
        writer.SetStoredTag(reader.StoredTag());
        writer.SetLyrics(c.lyric);
        writer.WriteID3V230Tag(song().string());
        EXPECT_EQ(ReadBytes(song()), Tag(c.expected) + Audio(10));
    }
}

// The TXXX with a size of 0 makes the reader report the tag as damaged. A stored tag in that state
// stops the write.
TEST_F(ID3V230WriterTest, storedTag_damaged_writesNothing) {
    // A frame of size 0 after an unknown id, a title after it.
    const auto before = Tag(PlainFrame("PRIV", std::string("own\0\x01", 5)) +
                            RawFrame("TXXX", Plain(0), "") + SafeFrame("TIT2", Text("Song"))) +
                        Audio(30);
    WriteBytes(song(), before);
    clsID3V230Reader reader;
    reader.ReadID3V230Tag(song().string());
    ASSERT_TRUE(reader.TagDamaged());
    clsID3V230Writer writer;
    writer.SetStoredTag(reader.StoredTag());
    writer.SetLyrics("La");
    EXPECT_EQ(Write(writer, before), before);
    ExpectNoCopies();
}

// The stored tag was read from other.mp3, so writing song.mp3 with it leaves song.mp3 untouched.
TEST_F(ID3V230WriterTest, storedTag_ofAnotherFile_writesNothing) {
    WriteBytes(temp / "other.mp3", Tag(SafeFrame("TIT2", Text("Other"))) + Audio(10));
    clsID3V230Reader reader;
    reader.ReadID3V230Tag((temp / "other.mp3").string());
    const auto before = Tag(SafeFrame("TIT2", Text("Song title"))) + Audio(30);
    clsID3V230Writer writer;
    writer.SetStoredTag(reader.StoredTag());
    writer.SetLyrics("La");
    EXPECT_EQ(Write(writer, before), before);
    ExpectNoCopies();
}

// Names are matched regardless of case but must match exactly otherwise, so a trailing space or an
// unknown name gives 0.
TEST_F(ID3V230WriterTest, getGraphicType_names) {
    clsID3V230Writer writer;
    EXPECT_EQ(writer.GetGraphicType("Front Cover"), 3);
    EXPECT_EQ(writer.GetGraphicType("A Bright Colored Fish"), 17);
    EXPECT_EQ(writer.GetGraphicType("PUBLISHER LOGO"), 20);
    EXPECT_EQ(writer.GetGraphicType("front cover "), 0);
    EXPECT_EQ(writer.GetGraphicType("other"), 0);
}

} // namespace
