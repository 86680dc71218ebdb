#include "ipoddb/DbFileReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

using ipoddb::DbFileReader;

class DbFileReaderTest : public ::testing::Test {
protected:
    // 20 bytes: "mhod" then the bytes 4..19 hold their own offset.
    void SetUp() override {
        std::string bytes = "MhOd";
        for (char i = 4; i < 20; ++i) {
            bytes += i;
        }
        testsupport::WriteBytes(temp / "db", bytes);
        file = platform::fs::File((temp / "db").string(), platform::fs::File::Mode::Read);
    }
    testsupport::TempDir temp;
    platform::fs::File file;
};

struct LongCase {
    std::int64_t offset;
    std::int32_t value;
};

class ReaderLongTest : public DbFileReaderTest, public ::testing::WithParamInterface<LongCase> {};

TEST_P(ReaderLongTest, long_anyOffset_bytesOutsideReadAsZero) {
    DbFileReader in(file, 8); // a small window, so reads cross it
    EXPECT_EQ(in.Long(GetParam().offset), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Offsets, ReaderLongTest,
    ::testing::Values(LongCase{4, 0x07060504}, LongCase{6, 0x09080706},   // crosses the window
                      LongCase{16, 0x13121110}, LongCase{18, 0x00001312}, // half past the end
                      LongCase{20, 0}, LongCase{-2, 0x684D0000},          // half before the start
                      LongCase{std::numeric_limits<std::int64_t>::max() - 2, 0},
                      LongCase{std::numeric_limits<std::int64_t>::min(), 0}));

TEST_F(DbFileReaderTest, tagIs_caseIgnored_onlyWhollyInside) {
    DbFileReader in(file, 8);
    EXPECT_TRUE(in.TagIs(0, "mhod"));
    EXPECT_TRUE(in.TagIs(0, "MHOD"));
    EXPECT_FALSE(in.TagIs(0, "mhit"));
    EXPECT_FALSE(in.TagIs(-1, "mhod"));
    EXPECT_FALSE(in.TagIs(18, std::string("\x12\x13\0\0", 4)));
    EXPECT_EQ(in.Byte(19), 19);
    EXPECT_EQ(in.Byte(20), 0);
}

TEST_F(DbFileReaderTest, bytes_insideTheFile_readWhateverTheWindow) {
    DbFileReader in(file, 8);
    EXPECT_EQ(in.Bytes(2, 4), std::string("Od\x04\x05", 4));
    EXPECT_EQ(in.Bytes(4, 16).size(), 16u); // larger than the window
    EXPECT_EQ(in.Bytes(19, 1), "\x13");
    EXPECT_EQ(in.Bytes(20, 0), "");
    std::string scratch;
    EXPECT_EQ(in.View(10, 3, scratch), std::string_view("\x0A\x0B\x0C", 3));
}

TEST_F(DbFileReaderTest, bytes_outsideTheFile_failWithoutAllocating) {
    DbFileReader in(file);
    EXPECT_THROW(in.Bytes(0, 21), std::out_of_range);
    EXPECT_THROW(in.Bytes(-1, 2), std::out_of_range);
    EXPECT_THROW(in.Bytes(4, std::int64_t{1} << 40), std::out_of_range);
    EXPECT_THROW(in.Bytes(4, -1), std::out_of_range);
    EXPECT_FALSE(in.Contains(std::numeric_limits<std::int64_t>::max(), 1));
    EXPECT_TRUE(in.Contains(0, 20));
}

} // namespace
