// An MP3 file's rewrite while other programs put versions of the song in place.
#include "ID3V230Fixtures.h"
#include "support/FormsTest.h"
#include "support/OtherWriters.h"

#include "platform/fs/DriveWalk.h"
#include "tags/MP3TagRewrite.h"
#include "tags/SongFile.h"
#include "tags/clsID3V111TagRecord.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace id3fixtures;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

class MP3RewriteRaceTest : public testsupport::FormsTest {};

// Two other programs rewrite the song while it is rewritten again and again: one renames a copy
// over it, one exchanges a copy with its name and removes what it took, each pausing a moment of
// random length between versions. After each rewrite, with them held still, the song is their
// newest version (or what the song held before, when they put none in place), or the rewrite of
// just that version: its bytes with the ID3v1.1 block the rewrite adds. No copy is left beside
// it, and a rewrite made while they are held still is written.
TEST_F(MP3RewriteRaceTest, otherProgramsRewritingAtOnce_songIsTheirNewestOrOursMadeFromIt) {
    constexpr int kRewrites = 300;
    constexpr int kQuietEvery = 10;
    const auto folder = temp / "ipod" / "F00";
    std::filesystem::create_directories(folder);
    MapDrive("e:", temp / "ipod");
    const std::string block = "TAG" + std::string(tags::id3v111::kBlockLength - 3, 'b');
    using Writes = testsupport::OtherWriters::Writes;
    testsupport::OtherWriters others(
        folder / "S.mp3", {Writes::ByRename, Writes::ByExchange},
        [](int id, long n) {
            return Tag("") + Audio(64) + "version " + std::to_string(id) + ":" + std::to_string(n);
        },
        std::chrono::microseconds(2000));

    int ours = 0;
    int changed = 0;
    for (int i = 0; i < kRewrites && !HasFailure(); ++i) {
        // Now and then a rewrite while the others are held still: it is written.
        const bool quiet = i % kQuietEvery == kQuietEvery - 1;
        if (quiet) {
            others.Hold();
        }
        tags::SongFile file(platform::fs::OpenPlace(R"(e:\F00\S.mp3)"));
        const auto result = tags::RewriteMP3Tags(file, {}, block);
        if (quiet) {
            EXPECT_EQ(result.outcome, tags::RewriteOutcome::Written)
                << "rewrite " << i << " with the others held: " << result.failure;
        } else if (result.outcome != tags::RewriteOutcome::Written) {
            // The only thing the other programs can do to a rewrite: put a version in place.
            EXPECT_EQ(result.outcome, tags::RewriteOutcome::FileChanged)
                << "rewrite " << i << ": " << result.failure;
            ++changed;
        }
        ours += result.outcome == tags::RewriteOutcome::Written ? 1 : 0;
        others.Hold();
        const auto base = others.Base();
        const auto audio =
            tags::id3v111::IsBlock(base.substr(base.size() - std::min(base.size(), block.size())))
                ? base.substr(0, base.size() - block.size())
                : base;
        const auto now = ReadBytes(folder / "S.mp3");
        EXPECT_TRUE(now == base || now == audio + block)
            << "rewrite " << i << ": the song ends \"" << now.substr(now.size() - 20) << "\"";
        others.Checked(now);
        const auto left = testsupport::EntryNames(folder);
        EXPECT_EQ(std::count_if(left.begin(), left.end(),
                                [](const std::string& n) { return n.rfind(".orvane", 0) == 0; }),
                  0)
            << "rewrite " << i;
        others.Release();
    }
    std::printf("%d rewrites written (%d with the others held), %d met another version; %ld "
                "versions put in place\n",
                ours, kRewrites / kQuietEvery, changed, others.Written());
}

} // namespace
