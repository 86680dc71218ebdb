/*
 * Checks the static helpers of the ID3v2.3 tag layout against hand-worked bytes. These cover the
 * tag and frame headers, the size rule chosen for each frame ID, synchsafe and plain four-byte
 * numbers, where a tag ends judged from a file's first bytes, and the numbers for picture type
 * names. Hex renders byte strings as spaced upper-case pairs, so a failed comparison shows which
 * byte differs.
 */
#include "ID3V230Fixtures.h"

#include "tags/ID3V230FrameContent.h"
#include "tags/ID3V230TagLayout.h"

#include <gtest/gtest.h>

using tags::FrameSizeRule;
using Layout = tags::ID3V230TagLayout;

namespace {

std::array<std::uint8_t, 4> Arr(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                                std::uint8_t b3) {
    return {b0, b1, b2, b3};
}

// Each byte becomes two upper-case digits, with a space between bytes, so "ID" becomes "49 44".
// Bytes are read as unsigned so that values above 0x7F index digits correctly.
std::string Hex(std::string_view s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (!out.empty()) {
            out += ' ';
        }
        out += digits[u >> 4];
        out += digits[u & 15];
    }
    return out;
}

TEST(ID3V230TagLayout, songAndLa_tagIs42BytesAsListed) {
    const std::string tag = Layout::TagHeaderBytes(32) + Layout::FrameHeaderBytes("TIT2", 5) +
                            tags::TextFrameData("Song") + Layout::FrameHeaderBytes("USLT", 7) +
                            tags::UsltFrameData("La");
    // The 42 bytes are a 10-byte header plus 32 bytes of frames. TIT2 takes 10 + 5 (an encoding
    // byte and "Song"). USLT takes 10 + 7 (an encoding byte, "eng", a zero descriptor end and
    // "La").
    EXPECT_EQ(tag.size(), 42u);
    EXPECT_EQ(Hex(tag), "49 44 33 03 00 00 00 00 00 20 "                       // header, size 32
                        "54 49 54 32 00 00 00 05 00 00 00 53 6F 6E 67 "        // TIT2 size 5, Song
                        "55 53 4C 54 00 00 00 07 00 00 00 65 6E 67 00 4C 61"); // USLT, eng, La
}

struct RuleCase {
    const char* id;
    FrameSizeRule rule;
};

TEST(ID3V230TagLayout, sizeRule_perFrameId_asTheLayoutGivesIt) {
    // The lookup matches case exactly, so "tit2" is not in the layout, and neither are TPE2 and
    // PRIV.
    const std::vector<RuleCase> cases = {
        {"TIT2", FrameSizeRule::Synchsafe},   {"TPE1", FrameSizeRule::Synchsafe},
        {"TALB", FrameSizeRule::Synchsafe},   {"TYER", FrameSizeRule::Synchsafe},
        {"TRCK", FrameSizeRule::Synchsafe},   {"TCON", FrameSizeRule::Synchsafe},
        {"COMM", FrameSizeRule::Synchsafe},   {"TCOM", FrameSizeRule::Synchsafe},
        {"TOPE", FrameSizeRule::Synchsafe},   {"TLAN", FrameSizeRule::Synchsafe},
        {"TIT3", FrameSizeRule::Synchsafe},   {"TCOP", FrameSizeRule::Synchsafe},
        {"TENC", FrameSizeRule::Synchsafe},   {"WXXX", FrameSizeRule::Synchsafe},
        {"USLT", FrameSizeRule::Plain},       {"SYLT", FrameSizeRule::Plain},
        {"APIC", FrameSizeRule::Plain},       {"TPE2", FrameSizeRule::NotInLayout},
        {"tit2", FrameSizeRule::NotInLayout}, {"PRIV", FrameSizeRule::NotInLayout},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Layout::SizeRuleOf(c.id), c.rule) << c.id;
    }
}

struct NumberCase {
    std::uint32_t value;
    std::array<std::uint8_t, 4> synchsafe;
    std::array<std::uint8_t, 4> plain;
};

TEST(ID3V230TagLayout, numbers_synchsafeAndPlainExamples_encodeAndDecode) {
    // A synchsafe byte holds 7 bits and a plain byte holds 8. For example, 300 is 2*128 + 44 (02
    // 2C) as synchsafe and 1*256 + 44 (01 2C) as plain. 268,435,455 is 2^28 - 1, the largest value
    // whose synchsafe bytes are all 0x7F.
    const std::vector<NumberCase> cases = {
        {127, Arr(0, 0, 0, 0x7F), Arr(0, 0, 0, 0x7F)},
        {128, Arr(0, 0, 1, 0), Arr(0, 0, 0, 0x80)},
        {300, Arr(0, 0, 2, 0x2C), Arr(0, 0, 1, 0x2C)},
        {1000, Arr(0, 0, 7, 0x68), Arr(0, 0, 3, 0xE8)},
        {268'435'455, Arr(0x7F, 0x7F, 0x7F, 0x7F), Arr(0x0F, 0xFF, 0xFF, 0xFF)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Layout::EncodeSynchsafe(c.value), c.synchsafe) << c.value;
        EXPECT_EQ(Layout::EncodePlain(c.value), c.plain) << c.value;
        EXPECT_EQ(Layout::DecodeSynchsafe(c.synchsafe), c.value) << c.value;
        EXPECT_EQ(Layout::DecodePlain(c.plain), c.value) << c.value;
    }
}

TEST(ID3V230TagLayout, synchsafe_decodesBytesWholeAndDropsHighBitsOnEncode) {
    // A plain 300 read by the synchsafe rule: 1*128 + 44.
    EXPECT_EQ(Layout::DecodeSynchsafe(Arr(0, 0, 1, 0x2C)), 172u);
    // Bit 7 is not cleared: the largest result.
    EXPECT_EQ(Layout::DecodeSynchsafe(Arr(0xFF, 0xFF, 0xFF, 0xFF)), 538'984'575u);
    // Bits 28 to 31 of the value are dropped.
    EXPECT_EQ(Layout::EncodeSynchsafe(0x10000000u + 5), Arr(0, 0, 0, 5));
}

TEST(ID3V230TagLayout, frameHeader_sizeWrittenPlainForEveryId) {
    // Every frame is written with the plain size of ID3v2.3, text frames included.
    EXPECT_EQ(Hex(Layout::FrameHeaderBytes("TIT2", 300)), "54 49 54 32 00 00 01 2C 00 00");
    EXPECT_EQ(Hex(Layout::FrameHeaderBytes("USLT", 128, {0x40, 0x80})),
              "55 53 4C 54 00 00 00 80 40 80");
}

struct ExtentCase {
    std::string first;
    std::optional<std::int64_t> extent;
};

TEST(ID3V230TagLayout, tagExtent_fromTheFirstBytes) {
    // The extent is the 10 header bytes plus the size. Bytes that do not begin with upper-case
    // "ID3", including the empty string, give 0. Five bytes of an ID3 header are too few to read
    // the size, so they give no value.
    const std::vector<ExtentCase> cases = {
        // Size bytes 00 00 02 2C: the frames end at 310 and the audio begins there.
        {id3fixtures::Header(300), 310},
        // Version 4 still has an extent (removal, MPEG header reader).
        {id3fixtures::Header(5, 0, 4), 15},
        {"\xFF\xFB\x90\x64", 0},
        {"id3\x03", 0},
        {"", 0},
        {"ID3\x03\x00", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Layout::TagExtent(c.first), c.extent) << Hex(c.first);
    }
}

TEST(ID3V230TagLayout, pictureTypeNumber_lowerCaseNames) {
    // Only exact lower-case names match. "Front Cover" and unknown names give 0, the same number
    // as "other".
    EXPECT_EQ(Layout::PictureTypeNumber("32x32 icon"), 1);
    EXPECT_EQ(Layout::PictureTypeNumber("front cover"), 3);
    EXPECT_EQ(Layout::PictureTypeNumber("a bright colored fish"), 17);
    EXPECT_EQ(Layout::PictureTypeNumber("publisher logo"), 20);
    EXPECT_EQ(Layout::PictureTypeNumber("Front Cover"), 0);
    EXPECT_EQ(Layout::PictureTypeNumber("other"), 0);
}

} // namespace
