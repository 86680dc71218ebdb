/*
 * Checks the ipoddb chunk builders byte by byte. Each parameter case holds a built chunk, its
 * four-letter tag, its expected length and the Long fields expected at given offsets. The
 * parametrized test builds an all-zero string of that length, writes the tag and each field into
 * it with PutLong, and compares, so any stray non-zero byte fails. Separate tests cover the UTF-16
 * text after an mhod header, the little-endian byte order of LongToByteString, and the Failure
 * raised when a value overflows its field.
 */
#include "IpodDbTest.h"

#include "ipoddb/ChunkBuilders.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

namespace ipoddbtest {
namespace {

using namespace ipoddb::chunks;

// Expected Long fields of a built chunk: offset and value.
struct Field {
    // Byte offset of the field within the chunk.
    std::size_t at;
    std::int32_t value;
};

struct BuilderCase {
    const char* name;
    std::string bytes;
    std::string_view tag;
    // Expected total size of the built chunk in bytes.
    std::size_t length;
    std::vector<Field> fields;
};

class ChunkBuilderTest : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(ChunkBuilderTest, build_chunk_hasItsFields) {
    const auto& c = GetParam();
    // The size check comes first, so the prefix compared at the end is the whole chunk.
    ASSERT_EQ(c.bytes.size(), c.length);
    EXPECT_EQ(c.bytes.substr(0, 4), c.tag);
    std::string expected(c.length, '\0');
    expected.replace(0, 4, c.tag);
    for (const auto& f : c.fields) {
        EXPECT_EQ(GetLong(c.bytes, f.at), f.value) << "offset " << f.at;
        PutLong(expected, f.at, f.value);
    }
    // Every byte not listed is 0 (texts are checked separately).
    EXPECT_EQ(c.bytes.substr(0, expected.size()), expected);
}

// Field 8 holds header length plus content length: mhsd is 96 + 500 = 596, mhyp is 108 + 200 =
// 308, and mhit is 156 + 100 = 256 or 244 + 100 = 344. The mhit length 180 is stored as 180000 at
// offset 40, and version 12 lengthens the header and sets offset 208 to 1. Each case's name
// becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Chunks, ChunkBuilderTest,
    ::testing::Values(
        BuilderCase{"mhip", BuildMHIP(1), "mhip", 76, {{4, 76}, {8, 76}, {12, 1}, {24, 1}}},
        BuilderCase{"mhodEmpty",
                    BuildMHOD("", 0, 1),
                    "mhod",
                    40,
                    {{4, 24}, {8, 40}, {12, 1}, {24, 0}, {28, 0}}},
        BuilderCase{"mhodType100",
                    BuildMHOD("", 7, 100),
                    "mhod",
                    44,
                    {{4, 24}, {8, 44}, {12, 100}, {24, 7}, {28, 0}}},
        BuilderCase{"mhsd", BuildMHSD(500), "mhsd", 96, {{4, 96}, {8, 596}, {12, 2}}},
        BuilderCase{"mhlp", BuildMHLP(3), "mhlp", 92, {{4, 92}, {8, 3}}},
        BuilderCase{"mhyp",
                    BuildMHYP({.contentLength = 200,
                               .mhodCount = 44,
                               .itemCount = 33,
                               .masterFlag = 55,
                               .valueAt32 = 22}),
                    "mhyp",
                    108,
                    {{4, 108}, {8, 308}, {12, 44}, {16, 33}, {20, 55}, {32, 22}}},
        BuilderCase{"mhitVersion11",
                    BuildMHIT(11, 2, 100, 7, 4000000, 180, 3, 192),
                    "mhit",
                    156,
                    {{4, 156},
                     {8, 256},
                     {12, 2},
                     {16, 7},
                     {20, 1},
                     {36, 4000000},
                     {40, 180000},
                     {44, 3},
                     {56, 192}}},
        BuilderCase{"mhitVersion12",
                    BuildMHIT(12, 2, 100, 7, 4000000, 180, 3, 192),
                    "mhit",
                    244,
                    {{4, 244},
                     {8, 344},
                     {12, 2},
                     {16, 7},
                     {20, 1},
                     {36, 4000000},
                     {40, 180000},
                     {44, 3},
                     {56, 192},
                     {208, 1}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ChunkBuilders, buildMhod_text_isUtf16AfterTheHeader) {
    // "Aé" becomes the four UTF-16LE bytes 41 00 E9 00. Type 4 puts them right after the 40-byte
    // header with 4 at offset 28, for 44 bytes in all, while type 100 leaves offset 28 at 0 and
    // starts the text after a 44-byte header, for 48 bytes.
    const std::string m = BuildMHOD("Aé", 0, 4);
    EXPECT_EQ(GetLong(m, 8), 44);
    EXPECT_EQ(GetLong(m, 28), 4);
    EXPECT_EQ(m.substr(40), std::string("A\0\xE9\0", 4));
    const std::string p = BuildMHOD("Aé", 1, 100);
    EXPECT_EQ(GetLong(p, 8), 48);
    EXPECT_EQ(GetLong(p, 28), 0);
    EXPECT_EQ(GetLong(p, 40), 0);
    EXPECT_EQ(p.substr(44), std::string("A\0\xE9\0", 4));
}

TEST(ChunkBuilders, longToByteString_isLittleEndian) {
    EXPECT_EQ(LongToByteString(0x01020304), std::string("\x04\x03\x02\x01", 4));
    // -2 in two's complement is FF FF FF FE, written lowest byte first.
    EXPECT_EQ(LongToByteString(-2), std::string("\xFE\xFF\xFF\xFF", 4));
}

TEST(ChunkBuilders, build_valueTooLargeForItsField_failsWithOverflow) {
    // 256 does not fit a one-byte count; 3000000 seconds times 1000 is 3e9, above the int32
    // maximum of 2147483647; and 0x7FFFFFFF of content plus the 108-byte mhyp header also passes
    // that maximum.
    EXPECT_THROW(BuildMHIT(11, 256, 0, 1, 0, 0, 0, 0), platform::Failure);     // one-byte count
    EXPECT_THROW(BuildMHIT(11, 1, 0, 1, 0, 3000000, 0, 0), platform::Failure); // ms
    EXPECT_THROW(BuildMHOD("", 0, 300), platform::Failure);
    EXPECT_THROW(BuildMHYP({.contentLength = 0x7FFFFFFF}), platform::Failure);
}

} // namespace
} // namespace ipoddbtest
