// An MP3 file's rewrite while another program rewrites the song (a copy renamed over it) as fast
// as it can.
#include "ID3V230Fixtures.h"
#include "support/FormsTest.h"

#include "platform/fs/DriveWalk.h"
#include "tags/MP3TagRewrite.h"
#include "tags/SongFile.h"
#include "tags/clsID3V111TagRecord.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

using namespace id3fixtures;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

class MP3RewriteRaceTest : public testsupport::FormsTest {};

// After each rewrite, with the other program held still, the song is the other program's newest
// version (or what the song held before, when it renamed none), or the rewrite of just that
// version: its bytes with the ID3v1.1 block the rewrite adds. No copy is left beside it.
TEST_F(MP3RewriteRaceTest, anotherProgramRewritingAtOnce_songIsItsNewestOrOursMadeFromIt) {
    constexpr int kRewrites = 300;
    const auto folder = temp / "ipod" / "F00";
    std::filesystem::create_directories(folder);
    MapDrive("e:", temp / "ipod");
    const auto song = folder / "S.mp3";
    const std::string block = "TAG" + std::string(tags::id3v111::kBlockLength - 3, 'b');
    auto version = [](long n) { return Tag("") + Audio(64) + "version " + std::to_string(n); };

    WriteBytes(song, version(0));
    std::mutex renames;
    std::string newest = version(0);
    std::atomic<bool> hold{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> holding{false};
    std::atomic<long> written{0};
    std::thread other([&] {
        const auto mine = folder / "other.tmp";
        for (long n = 1; !stop; ++n) {
            if (hold) {
                holding = true;
                while (hold && !stop) {
                    std::this_thread::yield();
                }
                holding = false;
                continue;
            }
            WriteBytes(mine, version(n));
            const std::lock_guard lock(renames);
            std::filesystem::rename(mine, song);
            newest = version(n);
            ++written;
        }
    });

    std::string before = newest;
    long writtenBefore = 0;
    int ours = 0;
    for (int i = 0; i < kRewrites && !HasFailure(); ++i) {
        try {
            tags::SongFile file(platform::fs::OpenPlace(R"(e:\F00\S.mp3)"));
            if (tags::RewriteMP3Tags(file, {}, block).outcome == tags::RewriteOutcome::Written) {
                ++ours;
            }
        } catch (const std::exception&) {
            // the song met between two of the other program's steps: it is only read here
        }
        hold = true;
        while (!holding) {
            std::this_thread::yield();
        }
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
            EXPECT_FALSE(std::filesystem::exists(folder / ".orvane-new")) << "rewrite " << i;
            before = now;
            writtenBefore = written;
        }
        hold = false;
        while (holding) {
            std::this_thread::yield();
        }
    }
    stop = true;
    other.join();
    std::printf("%d rewrites written; %ld versions renamed in\n", ours, written.load());
}

} // namespace
