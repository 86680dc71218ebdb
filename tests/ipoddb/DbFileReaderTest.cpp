#include "ipoddb/DbFileReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

using ipoddb::DbFileReader;

constexpr std::int64_t kLength = 300;

class DbFileReaderTest : public ::testing::Test {
protected:
    // 300 bytes: "MhOd", then each byte holds its own offset (modulo 256), and the last
    // two bytes are "mh", a tag cut by the end of the file.
    void SetUp() override {
        std::string bytes = "MhOd";
        for (std::int64_t i = 4; i < kLength - 2; ++i) {
            bytes += static_cast<char>(i & 0xFF);
        }
        bytes += "mh";
        testsupport::WriteBytes(temp / "db", bytes);
        file = platform::fs::File((temp / "db").string(), platform::fs::File::Mode::Read);
    }
    testsupport::TempDir temp;
    platform::fs::File file;
};

TEST_F(DbFileReaderTest, long_anyOffset_bytesOutsideReadAsZero) {
    struct Case {
        std::int64_t offset;
        std::int32_t value;
    };
    // Read in this order through one reader with the smallest window (96 bytes), so reads
    // cross the window's edge and go back before it.
    const Case cases[] = {
        {4, 0x07060504},
        {94, 0x61605F5E}, // crosses the window loaded at 4
        {200, static_cast<std::int32_t>(0xCBCAC9C8)},
        {8, 0x0B0A0908},   // before the window
        {296, 0x686D2928}, // ends with the file
        {298, 0x0000686D}, // half past the end
        {300, 0},
        {-2, 0x684D0000}, // half before the start
        {std::numeric_limits<std::int64_t>::max() - 2, 0},
        {std::numeric_limits<std::int64_t>::min(), 0},
    };
    DbFileReader in(file, 8);
    for (const auto& c : cases) {
        EXPECT_EQ(in.Long(c.offset), c.value) << "offset " << c.offset;
    }
    EXPECT_EQ(in.Byte(299), 'h');
    EXPECT_EQ(in.Byte(300), 0);
}

TEST_F(DbFileReaderTest, tagIs_caseIgnored_onlyWhollyInside) {
    DbFileReader in(file, 8);
    EXPECT_TRUE(in.TagIs(0, "mhod"));
    EXPECT_TRUE(in.TagIs(0, "MHOD"));
    EXPECT_FALSE(in.TagIs(0, "mhit"));
    EXPECT_FALSE(in.TagIs(-1, "mhod"));
    EXPECT_FALSE(in.TagIs(298, "mh\0\0"));
    EXPECT_FALSE(in.TagIs(298, "mhod"));
    EXPECT_EQ(in.Head(298).Tag(), in.TagAt(298));
    EXPECT_EQ(in.Head(0).Tag(), DbFileReader::TagCode("mHoD"));
    EXPECT_EQ(in.Head(296).Long(0), 0x686D2928);
    EXPECT_EQ(in.Head(296).Long(4), 0);
}

TEST_F(DbFileReaderTest, bytes_insideTheFile_readWhateverTheWindow) {
    DbFileReader in(file, 8);
    EXPECT_EQ(in.Bytes(2, 4), std::string("Od\x04\x05", 4));
    const std::string large = in.Bytes(4, 200); // larger than the window
    ASSERT_EQ(large.size(), 200u);
    EXPECT_EQ(large[199], static_cast<char>(203));
    EXPECT_EQ(in.Bytes(299, 1), "h");
    EXPECT_EQ(in.Bytes(300, 0), "");
    std::string scratch;
    EXPECT_EQ(in.View(10, 3, scratch), std::string_view("\x0A\x0B\x0C", 3));
}

TEST_F(DbFileReaderTest, bytes_outsideTheFile_failWithoutAllocating) {
    DbFileReader in(file);
    EXPECT_THROW(in.Bytes(0, kLength + 1), std::out_of_range);
    EXPECT_THROW(in.Bytes(-1, 2), std::out_of_range);
    EXPECT_THROW(in.Bytes(4, std::int64_t{1} << 40), std::out_of_range);
    EXPECT_THROW(in.Bytes(4, -1), std::out_of_range);
    EXPECT_FALSE(in.Contains(std::numeric_limits<std::int64_t>::max(), 1));
    EXPECT_TRUE(in.Contains(0, kLength));
}

} // namespace
