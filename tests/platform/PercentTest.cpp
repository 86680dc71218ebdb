/*
 * Checks that PercentEncode keeps only the unreserved characters and writes every other byte as
 * "%" with two uppercase hex digits. PercentDecode turns only "%" followed by two hex digits, of
 * either case, into a byte and copies anything else unchanged.
 */
#include "platform/text/Percent.h"

#include <gtest/gtest.h>

#include <string>

using platform::text::PercentDecode;
using platform::text::PercentEncode;

TEST(Percent, encode_keepsUnreservedAndEscapesEveryOtherByte) {
    EXPECT_EQ(PercentEncode("AZaz09-_.~"), "AZaz09-_.~");
    EXPECT_EQ(PercentEncode("a b&c=d"), "a%20b%26c%3Dd");
    EXPECT_EQ(PercentEncode(std::string("\0\xFF", 2)), "%00%FF");
}

TEST(Percent, decode_takesOnlyWholeEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"a%20b", "a b"},   {"%2D%2d", "--"}, {"%", "%"},       {"100%", "100%"},
        {"%4", "%4"},       {"%G1", "%G1"},   {"%2541", "%41"}, {"%00", std::string("\0", 1)},
        {"plain", "plain"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(PercentDecode(in), out) << in;
    }
}

TEST(Percent, decodeOfEncode_givesTheBytesBack) {
    // All 256 byte values, NUL and high bytes included, must survive encoding then decoding.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    EXPECT_EQ(PercentDecode(PercentEncode(all)), all);
}
