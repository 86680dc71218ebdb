/*
 * Tests clsID3V230Reader on ID3v2.3 files built byte by byte with the fixtures. Read writes the
 * bytes to song.mp3 in the temp folder and runs a new reader over it. RunTable runs a list of
 * cases, each with a file, the expected TagPresent and an optional check of the reader's values.
 * The dialogs that FormsTest records show which notices a read raised. Beyond the decoded values,
 * the tests check frame-size guessing, track parsing, lyrics and picture lists, the stored copy of
 * every frame (StoredTag), and when a tag counts as damaged.
 */
#include "ID3V230Fixtures.h"
#include "support/FormsTest.h"

#include "platform/App.h"
#include "tags/clsID3V230Reader.h"

#include <functional>

using namespace id3fixtures;
using tags::clsID3V230Reader;
using testsupport::WriteBytes;

namespace {

// The notice shown for an unsynchronised tag. It is compared character for character, so it must
// match the reader's text exactly.
const std::string kUnsyncText = "This ID3 Tag is Unsyncronized.  This application is not "
                                "equipped to read this kind of ID3 Tag.";

// One table row. check may be null when only TagPresent matters; autoReadUnknown is passed through
// to the read.
struct ReadCase {
    const char* name;
    std::string file;
    bool tagPresent;
    std::function<void(const clsID3V230Reader&)> check;
    bool autoReadUnknown = false;
};

class ID3V230ReaderTest : public testsupport::FormsTest {
protected:
    // A new reader each call, so nothing from an earlier case carries over. Every call overwrites
    // the same song.mp3.
    clsID3V230Reader Read(const std::string& bytes, bool autoReadUnknown = false,
                          bool determineTagPresent = false) {
        WriteBytes(song(), bytes);
        clsID3V230Reader reader;
        reader.ReadID3V230Tag(song().string(), autoReadUnknown, determineTagPresent);
        return reader;
    }
    // SCOPED_TRACE puts the row's name on any failure inside it. A row without a check tests only
    // TagPresent.
    void RunTable(const std::vector<ReadCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const auto reader = Read(c.file, c.autoReadUnknown);
            EXPECT_EQ(reader.TagPresent(), c.tagPresent);
            if (c.check) {
                c.check(reader);
            }
        }
    }
    std::filesystem::path song() const { return temp / "song.mp3"; }
};

// Reading a path that does not exist must leave a title and TagPresent that were set beforehand
// untouched.
TEST_F(ID3V230ReaderTest, missingPath_leavesNewReaderAsItWas) {
    clsID3V230Reader reader;
    reader.SetSongTitle("kept");
    reader.SetTagPresent(true);
    reader.ReadID3V230Tag((temp / "nothing.mp3").string());
    EXPECT_EQ(reader.SongTitle(), "kept");
    EXPECT_TRUE(reader.TagPresent());
}

// Only "ID3" in upper case and version byte 3 make a tag. The revision byte is not looked at,
// version 4 counts as no tag, and a 5-byte header, plain audio or an empty file give no tag.
TEST_F(ID3V230ReaderTest, header_versionsAndIdentifier) {
    const std::string title = SafeFrame("TIT2", Text("Song"));
    RunTable({
        {"version 3", Tag(title), true, [](auto& r) { EXPECT_EQ(r.SongTitle(), "Song"); }},
        {"version 3, revision 7 is not examined",
         "ID3\x03\x07" + std::string(1, '\0') +
             Synchsafe(static_cast<std::uint32_t>(title.size())) + title,
         true, [](auto& r) { EXPECT_EQ(r.SongTitle(), "Song"); }},
        {"version 4 counts as no tag",
         Header(static_cast<std::uint32_t>(title.size()), 0, 4) + title, false,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), ""); }},
        {"lower-case id3", "id3" + Tag(title).substr(3), false,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), ""); }},
        {"header cut short", std::string("ID3\x03\x00", 5), false, nullptr},
        {"plain MPEG audio", Audio(200), false, nullptr},
        {"empty file", "", false, nullptr},
    });
    // None of these files raises a dialog, not even a version 4 tag or a cut-short header.
    EXPECT_EQ(dialogs.Count(), 0u);
}

// Header flag 0x80 marks the tag as unsynchronised. The reader refuses it, reads no frame and
// shows exactly one OK box with the information icon and the program's title.
TEST_F(ID3V230ReaderTest, unsynchronisedTag_refusedWithOneNotice) {
    const auto file = Tag(SafeFrame("TIT2", Text("Song")), 0x80);
    const auto reader = Read(file);
    EXPECT_FALSE(reader.TagPresent());
    EXPECT_EQ(reader.SongTitle(), "");
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].text, kUnsyncText);
    EXPECT_EQ(dialogs.Shown()[0].icon, platform::MsgIcon::Information);
    EXPECT_EQ(dialogs.Shown()[0].buttons, platform::MsgButtons::OK);
    EXPECT_EQ(dialogs.Shown()[0].title, platform::ProgramTitle());
}

// With determineTagPresent set, only the header decides. The unsynchronised tag counts as present,
// but no frame is read and no notice appears; a version 4 header is still not a tag.
TEST_F(ID3V230ReaderTest, determineTagPresent_answersFromTheHeaderAlone) {
    const auto file = Tag(SafeFrame("TIT2", Text("Song")), 0x80);
    const auto reader = Read(file, false, true);
    EXPECT_TRUE(reader.TagPresent());
    EXPECT_EQ(reader.SongTitle(), "");
    EXPECT_EQ(dialogs.Count(), 0u);
    EXPECT_FALSE(Read(Header(0, 0, 4), false, true).TagPresent());
}

// With flag 0x40 the first frame comes after 10 + 4 + the extended header's size. Sizes 6, 10 and
// 20 therefore put the APIC at 20, 24 and 34. Without the flag it sits at 10.
TEST_F(ID3V230ReaderTest, headerFlagsAndExtendedHeader_placeTheFirstFrame) {
    // APIC: encoding, "image/png", NUL, type 3, "C", NUL, one picture byte.
    const auto apic = PlainFrame("APIC", ApicData("image/png", "C", "P"));
    // Extended header: size, 2 flag bytes, 4 padding-size bytes [, 4 CRC bytes].
    const auto ext6 = Synchsafe(6) + std::string(6, '\0');
    // This 10-byte extended header ends in synchsafe 1000, which the reader reports as the CRC.
    const auto ext10 = Synchsafe(10) + std::string(6, '\0') + Synchsafe(1000);
    const auto ext20 = Synchsafe(20) + std::string(20, '\x11');
    RunTable({
        {"no extended header", Tag(apic), true,
         [](auto& r) {
             EXPECT_EQ(r.GraphicStartPos(), "10");
             EXPECT_FALSE(r.ExtendedHeader());
             EXPECT_FALSE(r.ExperimentalTag());
         }},
        {"extended header of 6", Tag(ext6 + apic, 0x40), true,
         [](auto& r) {
             EXPECT_EQ(r.GraphicStartPos(), "20");
             EXPECT_TRUE(r.ExtendedHeader());
             EXPECT_FALSE(r.CRC());
         }},
        {"extended header of 10 with CRC", Tag(ext10 + apic, 0x40), true,
         [](auto& r) {
             EXPECT_EQ(r.GraphicStartPos(), "24");
             EXPECT_TRUE(r.CRC());
             // The CRC value is given back as a double.
             EXPECT_EQ(r.CRCValue(), 1000.0);
         }},
        {"extended header of another size: frames from 10 + 4 + size", Tag(ext20 + apic, 0x40),
         true, [](auto& r) { EXPECT_EQ(r.GraphicStartPos(), "34"); }},
        {"experimental flag only noted; other bits ignored", Tag(apic, 0x2F), true,
         [](auto& r) {
             EXPECT_TRUE(r.ExperimentalTag());
             EXPECT_EQ(r.GraphicExtended(), "Front Cover");
             EXPECT_EQ(r.GraphicTitle(), "C");
             // 15 is the APIC data length: encoding 1, "image/png" 9, NUL 1, type 1, "C" 1, NUL 1
             // and picture 1.
             EXPECT_EQ(r.GraphicSize(), "15");
         }},
    });
}

// A text frame's value is every byte after the encoding byte, so a trailing NUL stays and an
// encoding byte alone gives "". Single bytes are turned into their ANSI characters as UTF-8.
TEST_F(ID3V230ReaderTest, frameTexts_takenWholeByteByByte) {
    RunTable({
        {"encoding byte then two letters", Tag(SafeFrame("TIT2", Text("ab"))), true,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), "ab"); }},
        {"NUL after the letters stays", Tag(SafeFrame("TIT2", Text(std::string("ab\0", 3)))), true,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), std::string("ab\0", 3)); }},
        {"encoding byte alone", Tag(SafeFrame("TIT2", Text(""))), true,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), ""); }},
        {"bytes are ANSI characters", Tag(SafeFrame("TPE1", Text("Caf\xE9 \x80"))), true,
         [](auto& r) { EXPECT_EQ(r.Artist(), "Caf\xC3\xA9 \xE2\x82\xAC"); }},
        {"every text frame to its property",
         Tag(SafeFrame("TALB", Text("Al")) + SafeFrame("TYER", Text("1999")) +
             SafeFrame("TCON", Text("(17)")) + SafeFrame("TENC", Text("En")) +
             SafeFrame("TCOM", Text("Co")) + SafeFrame("TOPE", Text("Or")) +
             SafeFrame("TCOP", Text("Cp")) + SafeFrame("TIT3", Text("Su")) +
             SafeFrame("TLAN", Text("Lg"))),
         true,
         [](auto& r) {
             // Each of these text frames fills its own property, and TCON's "(17)" is kept as raw
             // text.
             EXPECT_EQ(r.Album(), "Al");
             EXPECT_EQ(r.Year(), "1999");
             EXPECT_EQ(r.Genre(), "(17)");
             EXPECT_EQ(r.EncodedBy(), "En");
             EXPECT_EQ(r.Composer(), "Co");
             EXPECT_EQ(r.OriginalArtist(), "Or");
             EXPECT_EQ(r.Copyright(), "Cp");
             EXPECT_EQ(r.SubTitle(), "Su");
             EXPECT_EQ(r.Language(), "Lg");
         }},
        {"later frame of one id wins",
         Tag(SafeFrame("TIT2", Text("One")) + SafeFrame("TIT2", Text("Two"))), true,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), "Two"); }},
    });
}

// A size field of 00 00 01 2C gives 300 read plainly but 128 + 44 = 172 read as synchsafe. The
// reader picks whichever reading is followed by a frame header. When both are, or neither is, it
// takes the synchsafe one, which leaves the title at its first 171 'a's.
TEST_F(ID3V230ReaderTest, frameSizes_ruleMismatchZeroAndOverrun) {
    const std::string title300 = Text(std::string(299, 'a'));
    RunTable({
        {"plain 300 in TIT2: the plain reading, after which a frame header follows",
         Tag(RawFrame("TIT2", Plain(300), title300) + SafeFrame("TPE1", Text("X"))), true,
         [](auto& r) {
             EXPECT_EQ(r.SongTitle(), std::string(299, 'a'));
             EXPECT_EQ(r.Artist(), "X");
         }},
        {"plain 300 in TIT2 at the end of the tag",
         Tag(RawFrame("TIT2", Plain(300), title300)) + Audio(20), true,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), std::string(299, 'a')); }},
        {"plain 300 followed by padding",
         Tag(RawFrame("TIT2", Plain(300), title300) + std::string(40, '\0')), true,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), std::string(299, 'a')); }},
        {"synchsafe 300, as older versions wrote it, reads as before",
         Tag(SafeFrame("TIT2", title300) + SafeFrame("TPE1", Text("X"))), true,
         [](auto& r) {
             EXPECT_EQ(r.SongTitle(), std::string(299, 'a'));
             EXPECT_EQ(r.Artist(), "X");
         }},
        {"both readings followed by a frame header: the synchsafe one",
         Tag(RawFrame("TIT2", Plain(300),
                      Text(std::string(171, 'a')) + "TPE1" + Synchsafe(118) + std::string(2, '\0') +
                          Text(std::string(117, 'b'))) +
             SafeFrame("TALB", Text("Al"))),
         true,
         [](auto& r) {
             // The 300 data bytes are 1 + 171 + a 10-byte TPE1 header + 118, so both readings land
             // on a frame header; the synchsafe one wins and TPE1 is read from inside the plain
             // extent.
             EXPECT_EQ(r.SongTitle(), std::string(171, 'a'));
             EXPECT_EQ(r.Artist(), std::string(117, 'b'));
         }},
        {"neither reading followed by a frame: the synchsafe one, and the read ends",
         Tag(RawFrame("TIT2", Plain(300), title300) + "zzzz" + std::string(20, 'z')), true,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), std::string(171, 'a')); }},
        {"frame of size 0 fails the read, earlier frames kept",
         Tag(SafeFrame("TIT2", Text("Song")) + RawFrame("TPE1", Synchsafe(0), "") +
             std::string(20, '\0')),
         false, [](auto& r) { EXPECT_EQ(r.SongTitle(), "Song"); }},
        {"plain size from 2^31 fails the read",
         Tag(SafeFrame("TIT2", Text("Song")) +
             RawFrame("USLT", Bytes4(0x80, 0, 0, 5), Text("eng\0a"))),
         false, nullptr},
        {"frame running past the tag end is read whole and is the last",
         Header(12) + SafeFrame("TIT2", Text("Song title")) + SafeFrame("TPE1", Text("X")), true,
         [](auto& r) {
             // The tag body is 12 bytes, but TIT2 takes 21. It is read in full, and then reading
             // stops, so TPE1 is never reached.
             EXPECT_EQ(r.SongTitle(), "Song title");
             EXPECT_EQ(r.Artist(), "");
         }},
        {"frame data beyond the end of the file fail the read",
         Header(100) + RawFrame("TIT2", Synchsafe(50), Text("short")), false, nullptr},
        {"tag size beyond the end of the file: missing header bytes end the frames",
         Header(1000) + SafeFrame("TIT2", Text("Song")), true,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), "Song"); }},
    });
}

// Track and count are parsed from TRCK's text. "2.5" gives 2 and "3.5" gives 4, so halves go to
// the even number. Text that is not a number gives 0. 300, -1 or a count of 999 make the tag count
// as absent, but a track parsed before the fault is kept, as with "1/999".
TEST_F(ID3V230ReaderTest, trck_trackAndCount) {
    auto trck = [](const std::string& text) { return Tag(SafeFrame("TRCK", Text(text))); };
    struct Case {
        const char* text;
        bool tagPresent;
        int track;
        int tracks;
    };
    // Columns: the TRCK text, the expected TagPresent, track and track count.
    const std::vector<Case> cases = {
        {"5/12", true, 5, 12}, {"7", true, 7, 0},      {"x/12", true, 0, 12}, {"5/", true, 5, 0},
        {" 3 ", true, 3, 0},   {"2.5", true, 2, 0},    {"3.5", true, 4, 0},   {"", true, 0, 0},
        {"300", false, 0, 0},  {"1/999", false, 1, 0}, {"-1", false, 0, 0},   {"abc", true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto r = Read(trck(c.text));
        EXPECT_EQ(r.TagPresent(), c.tagPresent);
        EXPECT_EQ(r.Track(), c.track);
        EXPECT_EQ(r.Tracks(), c.tracks);
    }
}

// COMM and WXXX are split at their first NUL, and "{::}" splits COMM too; a missing NUL makes the
// read fail. URLs are joined with "|", with a description written before "->". USLT with one NUL
// gives the text; with two, the parts are joined by CR LF. Three NULs or none keep the lyrics read
// earlier.
TEST_F(ID3V230ReaderTest, commWxxxUslt_splitAtNul) {
    RunTable({
        {"COMM language, NUL, text", Tag(SafeFrame("COMM", Text(std::string("eng\0Nice", 8)))),
         true, [](auto& r) { EXPECT_EQ(r.Comment(), "Nice"); }},
        {"COMM with a second NUL keeps the part before it",
         Tag(SafeFrame("COMM", Text(std::string("eng\0Ni\0ce", 10)))), true,
         [](auto& r) { EXPECT_EQ(r.Comment(), "Ni"); }},
        {"COMM without NUL fails",
         Tag(SafeFrame("TIT2", Text("T")) + SafeFrame("COMM", Text("engNice"))), false,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), "T"); }},
        {"COMM: a {::} in the text splits too", Tag(SafeFrame("COMM", Text("eng{::}x"))), true,
         [](auto& r) { EXPECT_EQ(r.Comment(), "x"); }},
        {"two WXXX, without and with description",
         Tag(SafeFrame("WXXX", Text(std::string("\0http://a", 9))) +
             SafeFrame("WXXX", Text(std::string("Home\0http://b", 13)))),
         true, [](auto& r) { EXPECT_EQ(r.URL(), "http://a|Home->http://b"); }},
        {"empty first URL: the next entry becomes the whole value",
         Tag(SafeFrame("WXXX", Text(std::string("\0", 1))) +
             SafeFrame("WXXX", Text(std::string("\0http://b", 9)))),
         true, [](auto& r) { EXPECT_EQ(r.URL(), "http://b"); }},
        {"WXXX without NUL fails", Tag(SafeFrame("WXXX", Text("http://a"))), false, nullptr},
        {"USLT one NUL", Tag(PlainFrame("USLT", Text(std::string("eng\0La la", 9)))), true,
         [](auto& r) { EXPECT_EQ(r.lyrics(), "La la"); }},
        {"USLT two NULs joined by CR LF",
         Tag(PlainFrame("USLT", Text(std::string("eng\0one\0two", 11)))), true,
         [](auto& r) { EXPECT_EQ(r.lyrics(), "one\r\ntwo"); }},
        {"USLT three NULs or none keep the earlier lyrics",
         Tag(PlainFrame("USLT", Text(std::string("eng\0first", 9))) +
             PlainFrame("USLT", Text(std::string("eng\0a\0b\0c", 10))) +
             PlainFrame("USLT", Text("engnone"))),
         true, [](auto& r) { EXPECT_EQ(r.lyrics(), "first"); }},
    });
}

// TPE2 is not a known id. Without autoReadUnknown, frame decoding stops there, so TIT2 after it is
// never read. With it, the frame is collected as the quoted id, "=", and its text with the NUL
// shown as a blank, and reading goes on.
TEST_F(ID3V230ReaderTest, unknownId_endsFramesOrIsCollected) {
    const auto file =
        Tag(PlainFrame("TPE2", Text(std::string("Ba\0nd", 5))) + SafeFrame("TIT2", Text("Song")));
    const auto stopped = Read(file);
    EXPECT_TRUE(stopped.TagPresent());
    EXPECT_EQ(stopped.SongTitle(), "");
    EXPECT_EQ(stopped.Unknown(), "");

    const auto collected = Read(file, true);
    EXPECT_TRUE(collected.TagPresent());
    EXPECT_EQ(collected.SongTitle(), "Song");
    EXPECT_EQ(collected.Unknown(), "\"TPE2\"=Ba nd");
}

// The second flag byte set to 0x80 on APIC and 0x40 on TIT2 makes the reader skip their data. The
// picture's position and size are still recorded, but not its type or description, and TPE1 after
// them is read.
TEST_F(ID3V230ReaderTest, compressedOrEncrypted_passedOver) {
    // APIC: encoding, "image/png", NUL, type 3, "C", NUL, picture byte; compression flag.
    const auto apic = PlainFrame("APIC", ApicData("image/png", "C", "P"), 0x80);
    const auto file =
        Tag(apic + SafeFrame("TIT2", Text("Hidden"), 0x40) + SafeFrame("TPE1", Text("Shown")));
    const auto r = Read(file);
    EXPECT_TRUE(r.TagPresent());
    EXPECT_EQ(r.GraphicStartPos(), "10");
    EXPECT_EQ(r.GraphicSize(), "15");
    EXPECT_EQ(r.GraphicExtended(), "");
    EXPECT_EQ(r.GraphicTitle(), "");
    EXPECT_EQ(r.SongTitle(), "");
    EXPECT_EQ(r.Artist(), "Shown");
}

// Frame reading ends at a NUL id, when no more than 10 bytes of the tag are left, or at the tag's
// size, so audio right after the tag is never taken for a frame.
TEST_F(ID3V230ReaderTest, padding_endsFramesByNulIdOrBySize) {
    const auto frames = SafeFrame("TIT2", Text("Song"));
    RunTable({
        {"NUL id of padding", Tag(frames + std::string(64, '\0')) + Audio(32), true,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), "Song"); }},
        {"no more than 10 bytes of the tag left", Tag(frames + std::string(10, '\0')) + Audio(32),
         true, [](auto& r) { EXPECT_EQ(r.SongTitle(), "Song"); }},
        {"no padding: audio after the tag is never read as a frame", Tag(frames) + Audio(64), true,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), "Song"); }},
    });
}

// SYLT entries are text, NUL and a 4-byte millisecond stamp, shown as [minutes:seconds] and joined
// by CR LF. 12,060 ms gives [00:12] and 83,500 ms gives [01:23], so seconds are cut, not rounded.
TEST_F(ID3V230ReaderTest, sylt_rendering) {
    // SYLT data as written: encoding 0, "eng", 02, 01, empty descriptor, entries.
    const std::string head("\0eng\x02\x01\0", 7);
    const auto written = head + std::string("Hi\0", 3) + Plain(12'060) + "\x0A" +
                         std::string("Yo\0", 3) + Plain(24'000) + "\x0A";
    // Encoding 1: descriptor "d", entry bytes "A", LF, "B", then 00 00 and the stamp.
    const auto utf16ish = std::string("\x01"
                                      "eng\x02\x01"
                                      "d\0A\x0A"
                                      "B\0\0",
                                      13) +
                          Plain(83'500) + "!";
    // 6,000,000 ms is 100 minutes, and the minutes take as many digits as they need.
    RunTable({
        {"writer's form", Tag(PlainFrame("SYLT", written)), true,
         [](auto& r) { EXPECT_EQ(r.syncLyrics(), "[00:12]Hi\r\n[00:24]Yo"); }},
        {"encoding 1 keeps LF in the text as CR LF", Tag(PlainFrame("SYLT", utf16ish)), true,
         [](auto& r) { EXPECT_EQ(r.syncLyrics(), "[01:23]A\r\nB"); }},
        {"100 minutes",
         Tag(PlainFrame("SYLT", head + std::string("X\0", 2) + Plain(6'000'000) + "\x0A")), true,
         [](auto& r) { EXPECT_EQ(r.syncLyrics(), "[100:00]X"); }},
    });
    EXPECT_EQ(dialogs.Count(), 0u);
}

// The data ends 2 bytes into a 4-byte stamp. The reader shows "Subscript out of range" with no
// icon, leaves the synced lyrics empty and goes on to read TIT2 after the frame.
TEST_F(ID3V230ReaderTest, sylt_endingInsideTimeStamp_showsFailureAndReadGoesOn) {
    // 10 bytes of header and entry text, then only 2 of the 4 stamp bytes.
    const std::string data = std::string("\0eng\x02\x01\0Hi\0", 10) + std::string("\x00\x01", 2);
    const auto r = Read(Tag(PlainFrame("SYLT", data) + SafeFrame("TIT2", Text("After"))));
    EXPECT_TRUE(r.TagPresent());
    EXPECT_EQ(r.syncLyrics(), "");
    EXPECT_EQ(r.SongTitle(), "After");
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].text, "Subscript out of range");
    EXPECT_EQ(dialogs.Shown()[0].icon, platform::MsgIcon::None);
    EXPECT_EQ(dialogs.Shown()[0].title, platform::ProgramTitle());
}

// Picture types 0 to 20 have names, and 21 or 255 give "Other". Every APIC adds an entry to the
// lists, which are joined with "|".
TEST_F(ID3V230ReaderTest, apic_pictureTypeNamesAndUnsplittableFields) {
    auto apic = [](std::uint8_t type, const std::string& description) {
        // encoding, "image/jpeg", NUL, type, description, NUL, one picture byte
        return PlainFrame("APIC", ApicData("image/jpeg", description, "J", type));
    };
    struct Case {
        std::uint8_t type;
        const char* name;
    };
    for (const auto& c : std::vector<Case>{{0, "Other"},
                                           {1, "32x32 Icon"},
                                           {3, "Front Cover"},
                                           {17, "A Bright Colored Fish???"},
                                           {20, "Publisher Logo"},
                                           {21, "Other"},
                                           {255, "Other"}}) {
        // int{} prints the type as a number, not as a character.
        EXPECT_EQ(Read(Tag(apic(c.type, "d"))).GraphicExtended(), c.name) << int{c.type};
    }
    // The second frame has no picture byte after its description's NUL: empty description
    // and the previous frame's type.
    const auto noPicture = PlainFrame("APIC", ApicData("image/png", "x", "", 4));
    // Frame sizes give the start positions: the first APIC is 10 + 15 = 25 bytes long, so the next
    // starts at 35. noPicture is 10 + 14, so the third starts at 59.
    const auto r = Read(Tag(apic(4, "") + noPicture + apic(7, "Lead")));
    // noPicture has no byte after its description's NUL, so it repeats the previous frame's type,
    // "Back Cover", instead of its own type 4.
    EXPECT_EQ(r.GraphicExtended(), "Back Cover|Back Cover|Lead Performer");
    // An empty first entry leaves the list empty, so the next becomes its whole value.
    EXPECT_EQ(r.GraphicTitle(), "Lead");
    EXPECT_EQ(r.GraphicStartPos(), "10|35|59");
    const auto first = Read(Tag(noPicture));
    EXPECT_EQ(first.GraphicExtended(), "Other");
}

// A second read clears the texts and the extended-header flag, but the synced lyrics and the CRC
// from the first file remain.
TEST_F(ID3V230ReaderTest, secondRead_clearsTextsButKeepsSyncLyricsAndCrc) {
    // One SYLT entry, "Hi" at 1000 ms, shown as [00:01].
    const std::string sylt = std::string("\0eng\x02\x01\0Hi\0", 10) + Plain(1000) + "\x0A";
    const auto ext10 = Synchsafe(10) + std::string(6, '\0') + Synchsafe(77);
    WriteBytes(song(),
               Tag(ext10 + SafeFrame("TIT2", Text("One")) + PlainFrame("SYLT", sylt), 0x40));
    clsID3V230Reader reader;
    reader.ReadID3V230Tag(song().string());
    EXPECT_EQ(reader.syncLyrics(), "[00:01]Hi");
    WriteBytes(temp / "two.mp3", Tag(SafeFrame("TPE1", Text("Two"))));
    reader.ReadID3V230Tag((temp / "two.mp3").string());
    EXPECT_TRUE(reader.TagPresent());
    EXPECT_EQ(reader.SongTitle(), "");
    EXPECT_EQ(reader.Artist(), "Two");
    EXPECT_EQ(reader.syncLyrics(), "[00:01]Hi");
    EXPECT_TRUE(reader.CRC());
    EXPECT_EQ(reader.CRCValue(), 77.0);
    EXPECT_FALSE(reader.ExtendedHeader());
}

// StoredTag keeps every frame as stored, even after decoding has stopped: the compressed APIC,
// TPE2 with its flags, PRIV and TPE1. Each frame keeps its 10 header bytes, where its data starts
// and how long the data is.
TEST_F(ID3V230ReaderTest, storedTag_everyFrameInOrderAsStored) {
    const auto apic = PlainFrame("APIC", ApicData("image/png", "C", "P"), 0x80);
    const auto frames = std::vector<std::string>{
        SafeFrame("TIT2", Text("Song")), apic, RawFrame("TPE2", Plain(3), Text("Ba"), 0x40, 0),
        PlainFrame("PRIV", std::string("own\0\x01\x02", 6)), SafeFrame("TPE1", Text("Artist"))};
    std::string body;
    for (const auto& f : frames) {
        body += f;
    }
    const auto file = Tag(body + std::string(16, '\0')) + Audio(40);
    const auto r = Read(file);
    EXPECT_TRUE(r.TagPresent());
    EXPECT_EQ(r.SongTitle(), "Song");
    EXPECT_EQ(r.Artist(), ""); // decoding ended at TPE2
    const auto stored = r.StoredTag();
    EXPECT_EQ(stored.tagHeader, file.substr(0, 10));
    EXPECT_EQ(stored.fileLength, static_cast<std::int64_t>(file.size()));
    ASSERT_EQ(stored.frames.size(), frames.size());
    std::int64_t at = 10;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Header bytes as stored (the compressed picture and the TPE2 flags included), and
        // where the data lie.
        EXPECT_EQ(stored.frames[i].header, frames[i].substr(0, 10)) << i;
        // Data starts 10 bytes after each frame's header; the first header is at 10, right after
        // the tag header.
        EXPECT_EQ(stored.frames[i].dataOffset, at + 10) << i;
        EXPECT_EQ(stored.frames[i].dataLength, static_cast<std::int64_t>(frames[i].size() - 10));
        at += static_cast<std::int64_t>(frames[i].size());
    }
    // source holds the index of the frame a field came from, or -1 when no frame gave it; values
    // holds the field as text, so track 0 is "0".
    EXPECT_EQ(stored.source[tags::FieldIndex(tags::TagField::SongTitle)], 0);
    EXPECT_EQ(stored.source[tags::FieldIndex(tags::TagField::Artist)], -1);
    EXPECT_EQ(stored.values[tags::FieldIndex(tags::TagField::SongTitle)], "Song");
    EXPECT_EQ(stored.values[tags::FieldIndex(tags::TagField::Track)], "0");

    // A frame running past the tag's end is read but not kept.
    const auto overrun =
        Read(Header(12) + SafeFrame("TIT2", Text("Song title")) + SafeFrame("TPE1", Text("X")));
    EXPECT_EQ(overrun.SongTitle(), "Song title");
    // A frame that runs past the tag's end is still decoded, but no frame is kept in StoredTag.
    EXPECT_TRUE(overrun.StoredTag().frames.empty());
}

// Encoding byte 1 means UTF-16 with a byte order mark: FF FE for little-endian, FE FF for
// big-endian. A trailing 00 00 ends the text, and COMM and USLT have a described part before their
// text.
TEST_F(ID3V230ReaderTest, utf16Frames_decodedByTheirMark) {
    auto utf16 = [](std::string_view le) { return "\xFF\xFE" + std::string(le); };
    const std::string nul2(2, '\0');
    RunTable({
        {"title with terminator",
         Tag(SafeFrame("TIT2", "\x01" + utf16(std::string("C\0a\0f\0\xE9\0", 8)) + nul2)), true,
         [](auto& r) { EXPECT_EQ(r.SongTitle(), "Caf\xC3\xA9"); }},
        {"big-endian title", Tag(SafeFrame("TPE1", "\x01\xFE\xFF" + std::string("\0A\0B", 4))),
         true, [](auto& r) { EXPECT_EQ(r.Artist(), "AB"); }},
        {"comment: language, described, text",
         Tag(PlainFrame("COMM", "\x01"
                                "eng" +
                                    utf16(std::string("d\0", 2)) + nul2 +
                                    utf16(std::string("\xAC\x20", 2)) + nul2)),
         true, [](auto& r) { EXPECT_EQ(r.Comment(), "\xE2\x82\xAC"); }},
        {"lyrics",
         Tag(PlainFrame("USLT", "\x01"
                                "eng" +
                                    utf16("") + nul2 + utf16(std::string("L\0a\0\r\0\n\0", 8)))),
         true, [](auto& r) { EXPECT_EQ(r.lyrics(), "La\r\n"); }},
        {"track",
         Tag(SafeFrame("TRCK", "\x01" + utf16(std::string("3\0/\0"
                                                          "1\0"
                                                          "2\0",
                                                          8)))),
         true,
         [](auto& r) {
             EXPECT_EQ(r.Track(), 3);
             EXPECT_EQ(r.Tracks(), 12);
         }},
    });
}

// TagDamaged is true only where bytes after the decoded frames are not all zeros, or where a frame
// or extended header reaches past the tag. Zero padding, fewer than ten bytes left, or a tag size
// past the end of the file do not count. A frame of size 0 makes the tag absent, but counts as
// damaged only when a frame follows it.
TEST_F(ID3V230ReaderTest, tagDamaged_onlyWhereARewriteWouldLoseBytes) {
    const auto title = SafeFrame("TIT2", Text("Song"));
    const auto artist = SafeFrame("TPE1", Text("Band"));
    const auto zeroSize = RawFrame("TALB", Synchsafe(0), "");
    struct Case {
        const char* name;
        std::string file;
        bool tagPresent;
        bool damaged;
    };
    const std::vector<Case> cases = {
        {"zero padding", Tag(title + artist + std::string(64, '\0')) + Audio(32), true, false},
        {"five zero bytes: too few for a frame", Tag(title + std::string(5, '\0')) + Audio(32),
         true, false},
        {"no padding", Tag(title + artist) + Audio(32), true, false},
        {"extended header of size 6, zero padding",
         Tag(Synchsafe(6) + std::string(6, '\0') + title + std::string(20, '\0'), 0x40) + Audio(32),
         true, false},
        {"tag size beyond the end of the file", Header(1000) + title, true, false},
        {"a frame of size 0 with only zeros after its header",
         Tag(title + zeroSize + std::string(20, '\0')) + Audio(32), false, false},
        {"header size byte 0x80: 00 00 00 80",
         "ID3\x03" + std::string(2, '\0') + Bytes4(0, 0, 0, 0x80) + title + std::string(113, '\0') +
             Audio(32),
         true, true},
        {"a frame of size 0, a frame after it", Tag(title + zeroSize + artist) + Audio(32), false,
         true},
        {"an unknown id, a TXXX of size 0, frames after it",
         Tag(title + PlainFrame("PRIV", std::string("own\0\x01", 5)) +
             RawFrame("TXXX", Plain(0), "") + artist) +
             Audio(32),
         true, true},
        {"bytes other than zeros after the padding",
         Tag(title + std::string(12, '\0') + "x" + std::string(3, '\0')) + Audio(32), true, true},
        {"three bytes other than zeros after the last frame",
         Tag(title + std::string("\0\x01\0", 3)) + Audio(32), true, true},
        {"a frame running past the tag's end",
         Header(12) + SafeFrame("TIT2", Text("Song title")) + SafeFrame("TPE1", Text("X")), true,
         true},
        {"an extended header reaching past the tag",
         Tag(Synchsafe(100) + std::string(6, '\0') + title, 0x40) + Audio(200), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reader = Read(c.file);
        EXPECT_EQ(reader.TagPresent(), c.tagPresent);
        EXPECT_EQ(reader.TagDamaged(), c.damaged);
        EXPECT_EQ(reader.StoredTag().damaged, c.damaged);
    }
    // A second read starts afresh.
    clsID3V230Reader reader;
    // cases[7] is the size-0 frame followed by another frame, which is damaged; cases[0] has only
    // zero padding, so the flag must clear on the next read.
    WriteBytes(song(), cases[7].file);
    reader.ReadID3V230Tag(song().string());
    ASSERT_TRUE(reader.TagDamaged());
    WriteBytes(song(), cases[0].file);
    reader.ReadID3V230Tag(song().string());
    EXPECT_FALSE(reader.TagDamaged());
}

// The English USLT without a description wins wherever it stands, in either text encoding. Without
// one, the last usable frame gives the lyrics; source records which frame that was.
TEST_F(ID3V230ReaderTest, uslt_englishUndescribedLyricsWinOverOtherKeys) {
    const auto deu = PlainFrame("USLT", Text(std::string("deu\0Lied", 8)));
    const auto eng = PlainFrame("USLT", Text(std::string("eng\0Song", 8)));
    const auto described = PlainFrame("USLT", Text(std::string("engLive\0Live song", 17)));
    // Encoding 1, "eng", empty description (FF FE 00 00), "Wide" in UTF-16 with its mark.
    const auto wide = PlainFrame("USLT", "\x01"
                                         "eng" +
                                             std::string("\xFF\xFE\0\0\xFF\xFEW\0i\0d\0e\0", 14));
    struct Case {
        const char* name;
        std::string frames;
        const char* lyrics;
        int source; // the frame the lyrics came from
    };
    const std::vector<Case> cases = {
        {"English before German", eng + deu, "Song", 0},
        {"German before English", deu + eng, "Song", 1},
        {"described after undescribed", eng + described, "Song", 0},
        {"UTF-16 English among others", deu + wide + described, "Wide", 1},
        {"no English undescribed: the last usable one", deu + described, "Live song", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reader = Read(Tag(c.frames));
        EXPECT_EQ(reader.lyrics(), c.lyrics);
        EXPECT_EQ(reader.StoredTag().source[tags::FieldIndex(tags::TagField::Lyrics)], c.source);
    }
}

// A synchsafe size that differs from the plain one is marked. KeptHeader gives it back with the
// same length written plainly (300 as 00 00 01 2C) and its flag bytes kept. TALB's size 5 reads
// the same both ways, so it is not marked.
TEST_F(ID3V230ReaderTest, storedTag_synchsafeSizeMarkedAndKeptWithItsPlainSize) {
    const std::string long299 = Text(std::string(299, 'a'));
    // TIT2 size 300 synchsafe (00 00 02 2C), flags 40 00; TPE1 size 300 plain (00 00 01 2C);
    // TALB size 5 (the same both ways).
    const auto safe = RawFrame("TIT2", Synchsafe(300), long299, 0x40, 0);
    const auto plain = RawFrame("TPE1", Plain(300), long299);
    const auto small = SafeFrame("TALB", Text("Albu"));
    const auto stored = Read(Tag(safe + plain + small) + Audio(20)).StoredTag();
    ASSERT_EQ(stored.frames.size(), 3u);
    EXPECT_TRUE(stored.frames[0].synchsafeSize);
    EXPECT_EQ(stored.frames[0].header, safe.substr(0, 10));
    EXPECT_EQ(stored.frames[0].KeptHeader(), "TIT2" + Plain(300) + "\x40" + std::string(1, '\0'));
    EXPECT_FALSE(stored.frames[1].synchsafeSize);
    EXPECT_EQ(stored.frames[1].KeptHeader(), plain.substr(0, 10));
    EXPECT_FALSE(stored.frames[2].synchsafeSize);
    EXPECT_EQ(stored.frames[2].KeptHeader(), small.substr(0, 10));
}

} // namespace
