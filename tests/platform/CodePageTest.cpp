/*
 * Checks the text conversions: the ANSI code page round trip and its single-byte mapping, "?" for
 * unmappable characters, switching code pages through ScopedPlatform, UTF-16LE conversion, and
 * counting, slicing and trimming by characters rather than bytes.
 */
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace platform::text;

namespace {

// The ANSI code page is the program's default (WINDOWS-1252) when a test starts and again
// when it ends.
class CodePage : public ::testing::Test {
protected:
    testsupport::TempDir temp;
    testsupport::ScopedPlatform scope{temp.Path(), nullptr};
};

} // namespace

TEST_F(CodePage, windows1252_roundTripsEveryDefinedByte) {
    // All 256 byte values go to UTF-8 and back; the byte number is streamed on failure, so a
    // broken mapping names its byte.
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(ToAnsi(FromAnsi(byte)), byte) << b;
    }
}

TEST_F(CodePage, byte146_isRightSingleQuote) {
    EXPECT_EQ(FromAnsi("\x92"), "\u2019");
    EXPECT_EQ(ToAnsi("\u2019"), "\x92");
    EXPECT_EQ(ToAnsi("caf\u00e9"), "caf\xe9");
}

TEST_F(CodePage, unmappableCharacter_becomesQuestionMark) {
    EXPECT_EQ(ToAnsi("a\u4e2db"), "a?b");
}

TEST_F(CodePage, otherCodePage_isApplied) {
    scope.SetAnsiCodePage("WINDOWS-1251");
    EXPECT_EQ(FromAnsi("\xc0"), "\u0410");
    scope.SetAnsiCodePage("WINDOWS-1252");
    EXPECT_EQ(FromAnsi("\xc0"), "\u00c0");
}

TEST_F(CodePage, utf16_roundTripIncludingSurrogates) {
    const std::string s = "A\u00e9\U0001F600";
    EXPECT_EQ(FromUtf16Le(ToUtf16Le(s)), s);
    EXPECT_EQ(FromUtf16Le(std::string("A\0B", 3)), "A"); // odd last byte dropped
    // The bytes 00 D8 form 0xD800, a high surrogate with no low half, which decodes to the
    // replacement character.
    EXPECT_EQ(FromUtf16Le(std::string("\x00\xd8", 2)), "\uFFFD");
}

TEST(CharCounting, countsCharactersNotBytes) {
    const std::string s = "\u00e9t\u00e9s";
    EXPECT_EQ(CharCount(s), 4u);
    EXPECT_EQ(CharLeft(s, 2), "\u00e9t");
    EXPECT_EQ(CharRight(s, 2), "\u00e9s");
    // CharMid takes a zero-based start and a count: "étés" from 1 for 2 gives "té", and with no
    // count it runs to the end.
    EXPECT_EQ(CharMid(s, 1, 2), "t\u00e9");
    EXPECT_EQ(CharMid(s, 3), "s");
    EXPECT_EQ(CharLeft(s, 10), s);
    EXPECT_EQ(CharCount(std::string("\xff\xfe", 2)), 2u); // malformed bytes count one each
}

TEST(Trimming, onlyBlanksAreTrimmed) {
    // Only spaces are trimmed: the tab before the trailing blank stays.
    EXPECT_EQ(Trim("  a b \t "), "a b \t");
    EXPECT_EQ(LTrim("  x "), "x ");
    EXPECT_EQ(RTrim("  x "), "  x");
    EXPECT_EQ(Trim("   "), "");
}
