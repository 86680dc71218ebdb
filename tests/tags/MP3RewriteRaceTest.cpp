// An MP3 file's rewrite while another program rewrites the song (a copy renamed over it) as fast
// as it can.
#include "ID3V230Fixtures.h"
#include "support/FormsTest.h"

#include "platform/fs/DriveWalk.h"
#include "tags/MP3TagRewrite.h"
#include "tags/SongFile.h"
#include "tags/clsID3V111TagRecord.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>

using namespace id3fixtures;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

class MP3RewriteRaceTest : public testsupport::FormsTest {};

// How another program puts its version in place.
enum class Writes {
    ByRename,   // a copy renamed over the song
    ByExchange, // a copy exchanged with the song's name, then what it took removed
};

// After each rewrite, with the other programs held still, the song is their newest version (or
// what the song held before, when they put none in place), or the rewrite of just that version:
// its bytes with the ID3v1.1 block the rewrite adds. No copy is left beside it, and a rewrite
// made while they are held still is written.
TEST_F(MP3RewriteRaceTest, otherProgramsRewritingAtOnce_songIsTheirNewestOrOursMadeFromIt) {
    constexpr int kRewrites = 300;
    constexpr int kQuietEvery = 10;
    const auto folder = temp / "ipod" / "F00";
    std::filesystem::create_directories(folder);
    MapDrive("e:", temp / "ipod");
    const auto song = folder / "S.mp3";
    const std::string block = "TAG" + std::string(tags::id3v111::kBlockLength - 3, 'b');
    auto version = [](int id, long n) {
        return Tag("") + Audio(64) + "version " + std::to_string(id) + ":" + std::to_string(n);
    };

    WriteBytes(song, version(0, 0));
    std::mutex renames; // orders the writers' steps, so that "newest" is known
    std::string newest = version(0, 0);
    std::atomic<bool> hold{false};
    std::atomic<bool> stop{false};
    std::atomic<int> holding{0};
    std::atomic<long> written{0};
    auto writer = [&](int id, Writes how) {
        const auto mine = folder / ("other" + std::to_string(id) + ".tmp");
        std::minstd_rand random(static_cast<std::minstd_rand::result_type>(id));
        std::uniform_int_distribution<int> pause(0, 2000);
        for (long n = 1; !stop; ++n) {
            if (hold) {
                ++holding;
                while (hold && !stop) {
                    std::this_thread::yield();
                }
                --holding;
                continue;
            }
            WriteBytes(mine, version(id, n));
            const std::lock_guard lock(renames);
            if (how == Writes::ByRename) {
                std::filesystem::rename(mine, song);
            } else {
                ASSERT_EQ(
                    ::renameat2(AT_FDCWD, mine.c_str(), AT_FDCWD, song.c_str(), RENAME_EXCHANGE),
                    0);
                std::filesystem::remove(mine);
            }
            newest = version(id, n);
            ++written;
            // A pause of random length between versions, so that rewrites land among them too.
            std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        }
    };
    std::thread renamer(writer, 1, Writes::ByRename);
    std::thread exchanger(writer, 2, Writes::ByExchange);

    std::string before = newest;
    long writtenBefore = 0;
    int ours = 0;
    int changed = 0;
    const auto holdWriters = [&] {
        hold = true;
        while (holding < 2) {
            std::this_thread::yield();
        }
    };
    for (int i = 0; i < kRewrites && !HasFailure(); ++i) {
        // Now and then a rewrite while the others are held still: it is written.
        const bool quiet = i % kQuietEvery == kQuietEvery - 1;
        if (quiet) {
            holdWriters();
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
        holdWriters();
        {
            const std::lock_guard lock(renames);
            const auto base = written == writtenBefore ? before : newest;
            const auto audio = tags::id3v111::IsBlock(
                                   base.substr(base.size() - std::min(base.size(), block.size())))
                                   ? base.substr(0, base.size() - block.size())
                                   : base;
            const auto now = ReadBytes(song);
            EXPECT_TRUE(now == base || now == audio + block)
                << "rewrite " << i << ": the song ends \"" << now.substr(now.size() - 20) << "\"";
            const auto left = testsupport::EntryNames(folder);
            EXPECT_EQ(
                std::count_if(left.begin(), left.end(),
                              [](const std::string& n) { return n.rfind(".orvane", 0) == 0; }),
                0)
                << "rewrite " << i;
            before = now;
            writtenBefore = written;
        }
        hold = false;
        while (holding > 0) {
            std::this_thread::yield();
        }
    }
    stop = true;
    renamer.join();
    exchanger.join();
    std::printf("%d rewrites written (%d with the others held), %d met another version; %ld "
                "versions put in place\n",
                ours, kRewrites / kQuietEvery, changed, written.load());
}

} // namespace
