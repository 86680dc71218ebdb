/*
 * Checks that the database can tell whether the iTunesDB on disk is still the file it last parsed,
 * and that its sort puts an ID list in ascending order in place. The check cases parse a small
 * built database through the IpodDbTest fixture. They then grow, rewrite or delete the file and
 * expect the check to fail. The sort cases run once per listed input, each paired with its
 * expected order.
 */
#include "IpodDbTest.h"
#include "support/TestNames.h"

#include "settings/settings.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ipoddbtest {
namespace {

using ipoddb::ITunesDBProbe;

class VerifyDBUnchangedTest : public IpodDbTest {
protected:
    // Returns the bytes that were written so a case can alter them and write them back over the
    // parsed file.
    std::string ParseSmall() {
        Db d;
        SongFields s;
        s.title = "x";
        d.songs = {Song(s)};
        d.playlists = {Playlist("iPod", {1}, true)};
        const std::string bytes = d.Bytes();
        Parse(bytes);
        settings::SyncIPodDrive(); // as at start-up: the stored drive takes the list's drive
        return bytes;
    }
};

TEST_F(VerifyDBUnchangedTest, verify_sameFile_true) {
    ParseSmall();
    EXPECT_TRUE(ITunesDBProbe::VerifyDBUnchanged(*database));
}

// Nothing has been parsed yet, so there is no read file for the one on disk to match.
TEST_F(VerifyDBUnchangedTest, verify_beforeAnyRead_false) {
    EXPECT_FALSE(ITunesDBProbe::VerifyDBUnchanged(*database));
}

TEST_F(VerifyDBUnchangedTest, verify_changedFile_false) {
    std::string bytes = ParseSmall();
    {
        // Append mode keeps every parsed byte and adds four after them, so this file differs from
        // the parsed one only in length.
        std::ofstream out(DbPath(), std::ios::binary | std::ios::app);
        out << "more";
    }
    EXPECT_FALSE(ITunesDBProbe::VerifyDBUnchanged(*database));

    // Same length, the master playlist no longer where it was.
    bytes.replace(Find(bytes, "mhyp"), 4, "mhyq");
    // WriteDb replaces the grown file, bringing back the original length with one tag changed.
    WriteDb(bytes);
    EXPECT_FALSE(ITunesDBProbe::VerifyDBUnchanged(*database));

    // A missing file must make the check return false rather than throw.
    std::filesystem::remove(DbPath());
    EXPECT_FALSE(ITunesDBProbe::VerifyDBUnchanged(*database));
}

// One input list and the order expected after sorting; duplicates stay in the output.
struct SortCase {
    std::vector<std::int32_t> in;
    std::vector<std::int32_t> out;
};

class SortCollectionTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortCollectionTest, sortCollection_anyList_sortsAscending) {
    auto values = GetParam().in;
    ITunesDBProbe::SortCollection(values);
    EXPECT_EQ(values, GetParam().out);
}

// Inclusive run from 'from' toward 'to'; a negative step counts down. Range(100, -20, -3) gives
// 100, 97, ..., -20, which is 41 values, and Range(-20, 100, 3) gives the same values ascending.
std::vector<std::int32_t> Range(std::int32_t from, std::int32_t to, std::int32_t step) {
    std::vector<std::int32_t> v;
    for (std::int32_t i = from; step > 0 ? i <= to : i >= to; i += step) {
        v.push_back(i);
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(Lists, SortCollectionTest,
                         ::testing::Values(SortCase{{5, 0, 3}, {0, 3, 5}}, SortCase{{}, {}},
                                           SortCase{{4, 4, -1, 4}, {-1, 4, 4, 4}},
                                           SortCase{{2, 1, 0, 3}, {0, 1, 2, 3}},
                                           SortCase{Range(100, -20, -3), Range(-20, 100, 3)}),
                         [](const auto& testCase) {
                             // The name is built from the input list alone, so each instantiated
                             // case needs a distinct input for the names to stay unique.
                             return "in" + testsupport::NumbersName(testCase.param.in);
                         });

} // namespace
} // namespace ipoddbtest
