/*
 * Tests clsID3V230Reader::ExtractGraphic, which copies an APIC picture out of a song into a new
 * file beside it. Each test writes a tag holding one TIT2 frame and one APIC frame, followed by
 * audio. It reads that tag so the reader reports where the picture frame starts and how big it is,
 * then passes those numbers back. The result is the path written, or empty on failure. The file
 * name is the song's name, then the first free number from 0, a dot and the MIME subtype;
 * song.mp3.pic must never remain.
 */
#include "ID3V230Fixtures.h"
#include "LoopTurnsTest.h"

#include "tags/clsID3V230Reader.h"

using namespace id3fixtures;
using tags::clsID3V230Reader;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

class ID3V230ExtractGraphicTest : public tagstest::LoopTurnsTest {
protected:
    // Writes a tag with one APIC frame and reads it; returns the reader.
    clsID3V230Reader WriteAndRead(const std::string& apicData) {
        // The 10-byte tag header, the 10-byte TIT2 header and its 2 data bytes ("\0T") put the
        // APIC frame at 22, the start every test passes in.
        WriteBytes(song(),
                   Tag(SafeFrame("TIT2", Text("T")) + PlainFrame("APIC", apicData)) + Audio(100));
        clsID3V230Reader reader;
        reader.ReadID3V230Tag(song().string());
        return reader;
    }
    // Both out-parameters are set to "unchanged" first, so a test can tell whether the call wrote
    // them.
    std::string Extract(clsID3V230Reader& reader, std::int32_t start, std::int32_t size) {
        info = "unchanged";
        type = "unchanged";
        return reader.ExtractGraphic(song().string(), start, size, info, type);
    }
    std::filesystem::path song() const { return temp / "song.mp3"; }

    std::string info;
    std::string type;
};

// The picture holds NUL and 0xFF bytes, and all 19 of them must be copied. song.mp30.jpg already
// exists, so number 1 is taken and the existing file keeps its content; the description becomes
// info and the subtype becomes type.
TEST_F(ID3V230ExtractGraphicTest, jpeg_takesFirstFreeNumberedName) {
    const std::string picture("\xFF\xD8\xFF\xE0"
                              "jpeg-bytes\0\0end",
                              19);
    auto reader = WriteAndRead(ApicData("image/jpeg", "Cover", picture));
    ASSERT_EQ(reader.GraphicStartPos(), "22");
    WriteBytes(temp / "song.mp30.jpg", "taken");
    const auto size = static_cast<std::int32_t>(std::stoi(reader.GraphicSize()));
    const auto path = Extract(reader, 22, size);
    EXPECT_EQ(path, (temp / "song.mp31.jpg").string());
    EXPECT_EQ(ReadBytes(path), picture);
    EXPECT_EQ(info, "Cover");
    EXPECT_EQ(type, "jpeg");
    EXPECT_EQ(ReadBytes(temp / "song.mp30.jpg"), "taken");
    EXPECT_FALSE(std::filesystem::exists(temp / "song.mp3.pic"));
}

TEST_F(ID3V230ExtractGraphicTest, otherSubtypes_giveTheirOwnExtension) {
    struct Case {
        const char* mime;
        const char* file;
    };
    // The text after "image/" is the extension as it stands; an empty subtype leaves the name
    // ending in a dot.
    for (const auto& c : std::vector<Case>{{"image/png", "song.mp30.png"},
                                           {"image/jpg", "song.mp30.jpg"},
                                           {"image/", "song.mp30."},
                                           // no path can come out of a MIME type
                                           {"image/../../x", "song.mp30.....x"}}) {
        SCOPED_TRACE(c.mime);
        auto reader = WriteAndRead(ApicData(c.mime, "", "PIC"));
        const auto size = static_cast<std::int32_t>(std::stoi(reader.GraphicSize()));
        const auto path = Extract(reader, 22, size);
        EXPECT_EQ(path, (temp / c.file).string());
        EXPECT_EQ(ReadBytes(temp / c.file), "PIC");
        std::filesystem::remove(temp / c.file);
    }
}

// The picture is 2,097,152 + 5000 bytes, so it spans more than one copy block. The pattern shifts
// every 4096 bytes, so bytes that land in the wrong place show up in the comparison.
TEST_F(ID3V230ExtractGraphicTest, pictureLargerThanOneBlock_copiedByteForByte) {
    std::string picture(2'097'152 + 5000, '\0');
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    }
    auto reader = WriteAndRead(ApicData("image/jpeg", "Big", picture));
    const auto size = static_cast<std::int32_t>(std::stoi(reader.GraphicSize()));
    // WriteAndRead may already have turned the loop, so the count is reset and only the
    // extraction's turns are counted.
    loopTurns = 0;
    const auto path = Extract(reader, 22, size);
    ASSERT_EQ(path, (temp / "song.mp30.jpg").string());
    EXPECT_TRUE(ReadBytes(path) == picture);
    EXPECT_EQ(loopTurns, 2); // once after each block
}

TEST_F(ID3V230ExtractGraphicTest, stalePictureFileLink_isReplacedNotWrittenThrough) {
    auto reader = WriteAndRead(ApicData("image/png", "", "PIC"));
    WriteBytes(temp / "other.txt", "keep me");
    std::filesystem::create_symlink(temp / "other.txt", temp / "song.mp3.pic");
    const auto size = static_cast<std::int32_t>(std::stoi(reader.GraphicSize()));
    EXPECT_EQ(Extract(reader, 22, size), (temp / "song.mp30.png").string());
    EXPECT_EQ(ReadBytes(temp / "other.txt"), "keep me");
    EXPECT_EQ(ReadBytes(temp / "song.mp30.png"), "PIC");
}

// The picture is a valid 15-byte APIC, so in each case below only the start or size passed in
// makes the call fail.
TEST_F(ID3V230ExtractGraphicTest, failures_giveEmptyResultAndKeepOutParameters) {
    auto reader = WriteAndRead(ApicData("image/png", "D", "PIC"));
    const auto size = static_cast<std::int32_t>(std::stoi(reader.GraphicSize()));
    struct Case {
        const char* name;
        std::int32_t start;
        std::int32_t size;
    };
    // Each of these must give an empty path, write neither out-parameter and leave no
    // song.mp3.pic: a size 1000 past the frame, a negative start, a negative size, size 0, and the
    // largest 32-bit size.
    for (const auto& c : std::vector<Case>{{"size beyond the file", 22, size + 1000},
                                           {"negative start", -5, size},
                                           {"negative size", 22, -1},
                                           {"size 0", 22, 0},
                                           {"largest size", 22, 2'147'483'647}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Extract(reader, c.start, c.size), "");
        EXPECT_EQ(info, "unchanged");
        EXPECT_EQ(type, "unchanged");
        EXPECT_FALSE(std::filesystem::exists(temp / "song.mp3.pic"));
    }
    info = "unchanged";
    // A song path that does not exist also gives an empty result and leaves info as it was.
    EXPECT_EQ(reader.ExtractGraphic((temp / "none.mp3").string(), 22, size, info, type), "");
    EXPECT_EQ(info, "unchanged");
}

} // namespace
