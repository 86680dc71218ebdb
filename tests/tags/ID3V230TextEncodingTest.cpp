// Texts of ID3v2.3 frames in their two encodings.
#include "tags/ID3V230TextEncoding.h"

#include <gtest/gtest.h>

namespace {

// Encoding 1 is UTF-16: a byte-order mark picks the byte order, with no mark the bytes are read as
// little-endian, and only one trailing two-byte terminator is removed. Encoding 0 maps each byte
// to one character, so E9 becomes C3 A9 in UTF-8 and a trailing NUL stays.
TEST(ID3V230TextEncoding, decode_utf16ByItsMarkOneTerminatorDropped) {
    struct Case {
        const char* name;
        std::uint8_t encoding;
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"little-endian mark", 1, std::string("\xFF\xFEH\0i\0", 6), "Hi"},
        {"big-endian mark", 1, std::string("\xFE\xFF\0H\0i", 6), "Hi"},
        {"no mark reads little-endian", 1, std::string("H\0i\0", 4), "Hi"},
        {"one terminator dropped", 1, std::string("\xFF\xFEH\0\0\0", 6), "H"},
        {"only one of two terminators dropped", 1, std::string("\xFF\xFEH\0\0\0\0\0", 8),
         std::string("H\0", 2)},
        {"euro sign", 1, std::string("\xFF\xFE\xAC\x20", 4), "\xE2\x82\xAC"},
        {"single byte taken whole, NUL kept", 0, std::string("Caf\xE9\0", 5),
         std::string("Caf\xC3\xA9\0", 6)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tags::DecodeFrameText(c.encoding, c.bytes), c.text) << c.name;
    }
}

// In UTF-16 a terminator is a 00 00 pair at an even offset. Here offsets 1–2 are both zero but
// straddle two characters, so the split falls at offsets 4–5.
TEST(ID3V230TextEncoding, splitAtFirstNul_utf16NulOnlyAtEvenOffset) {
    // "A" then U+0100 (00 01): its zero byte and the next character's do not make a NUL.
    const std::string utf16("A\0\0\x01\0\0x\0", 8);
    const auto parts = tags::SplitAtFirstNul(1, utf16);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->first, std::string_view("A\0\0\x01", 4));
    EXPECT_EQ(parts->second, std::string_view("x\0", 2));
    // The pair 00 41 is the character 'A', not a terminator, so there is nothing to split at.
    EXPECT_FALSE(tags::SplitAtFirstNul(1, std::string("\0A", 2)));
    const auto single = tags::SplitAtFirstNul(0, std::string("eng\0text", 8));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->first, "eng");
    EXPECT_EQ(single->second, "text");
}

// Only text made of characters up to U+00FF other than C1 controls gets encoding 0; CR and LF are
// allowed.
TEST(ID3V230TextEncoding, encodingFor_controlAndSpecialCharacters) {
    EXPECT_EQ(tags::EncodingFor("plain \r\n text"), 0);
    EXPECT_EQ(tags::EncodingFor("\xC3\xBF"), 0);         // U+00FF
    EXPECT_EQ(tags::EncodingFor("\xC2\x85"), 1);         // U+0085, a C1 control
    EXPECT_EQ(tags::EncodingFor("\xE2\x80\xA6"), 1);     // horizontal ellipsis
    EXPECT_EQ(tags::EncodingFor("\xF0\x9F\x8E\xB5"), 1); // beyond the BMP
}

} // namespace
