// Rewrites that fail or are cut off: the file is always whole (old or new) and no copy is
// left behind or growing.
#include "ID3V230Fixtures.h"
#include "support/FormsTest.h"

#include "platform/forms/EventLoop.h"
#include "platform/fs/FileReplacement.h"
#include "support/FullDisk.h"
#include "tags/clsID3V230Writer.h"

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace id3fixtures;
using tags::clsID3V230Writer;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// Gives -1 when stat fails, for example while no copy exists yet. That keeps the polling loop
// below waiting, because -1 is under every killAt.
std::int64_t SizeOf(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

class ID3V230RewriteFaultTest : public testsupport::FormsTest {
protected:
    std::filesystem::path song() const { return temp / "song.mp3"; }
    std::filesystem::path copy() const { return temp / platform::fs::kReplacementCopyName; }
    // Writes the writer's tag into the song, then removes the song's tag.
    void WriteThenRemoveTag(clsID3V230Writer& writer) const {
        writer.WriteID3V230Tag(song().string());
        clsID3V230Writer().RemoveID3V230Tag(song().string());
    }
    // The song is oldFile to the byte, and no copy of it is left beside it.
    void ExpectOldFileAndNoCopy() const {
        EXPECT_TRUE(ReadBytes(song()) == oldFile);
        EXPECT_FALSE(std::filesystem::exists(copy()));
    }

    // The tag plus over 3 MiB of audio makes this file larger than every limit in failAfter and
    // larger than the 1 MB size limit in the child test, so a full copy of it can never be
    // finished under those limits.
    const std::string oldFile = Tag(SafeFrame("TIT2", Text("Old"))) + Audio(3 * 1024 * 1024 + 17);
};

TEST_F(ID3V230RewriteFaultTest, writeFailingPartWay_leavesFileAndNoCopy) {
    // The limits run from nothing at all, through a few header bytes, to 2 MiB and 3 MiB into the
    // audio. Each is still short of a whole copy of oldFile.
    const std::vector<std::int64_t> failAfter = {0, 5, 30, 2'097'152, 3 * 1024 * 1024};
    for (const auto limit : failAfter) {
        SCOPED_TRACE(limit);
        // Each limit starts again from a fresh oldFile, so one pass cannot leave anything behind
        // for the next.
        WriteBytes(song(), oldFile);
        const testsupport::ScopedFullDisk fullDisk(limit);
        clsID3V230Writer writer;
        writer.SetSongTitle("New");
        writer.SetLyrics(std::string(3000, 'l'));
        WriteThenRemoveTag(writer);
        ExpectOldFileAndNoCopy();
    }
    // None of the failed rewrites may have raised a dialog.
    EXPECT_EQ(dialogs.Count(), 0u);
}

TEST_F(ID3V230RewriteFaultTest, fileSizeLimitInChild_leavesFileAndNoCopy) {
    WriteBytes(song(), oldFile);
    // The file size limit is set only in the child, so the parent can still read and check the
    // song afterwards.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The file system refuses to let any file grow past 1 MB.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024 * 1024, 1024 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        clsID3V230Writer writer;
        writer.SetSongTitle("New");
        WriteThenRemoveTag(writer);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The child uses _exit so that the forked copy of the test runner runs no exit handlers.
    ExpectOldFileAndNoCopy();
}

TEST_F(ID3V230RewriteFaultTest, readOnlyFile_leftAsItWas) {
    WriteBytes(song(), oldFile);
    ::chmod(song().c_str(), 0444);
    clsID3V230Writer writer;
    writer.SetSongTitle("New");
    WriteThenRemoveTag(writer);
    ExpectOldFileAndNoCopy();
    EXPECT_EQ(dialogs.Count(), 0u);
}

// A child rewrites a 50 MB file, slowed down between blocks, and is killed once its copy has
// reached a given size.
TEST_F(ID3V230RewriteFaultTest, childKilledDuringRewrite_fileWholeAndCopyNotGrowing) {
    // The copy of this file passes 52 MB, so every killAt, even 50,000,000, is reached while the
    // copy is still growing.
    const auto audio = Audio(50 * 1024 * 1024);
    const auto before = Tag(SafeFrame("TIT2", Text("Old"))) + audio;
    const auto after = Tag(SafeFrame("TIT2", Text("New"))) + audio;
    for (const std::int64_t killAt :
         {std::int64_t{1}, std::int64_t{20'000'000}, std::int64_t{50'000'000}}) {
        SCOPED_TRACE(killAt);
        WriteBytes(song(), before);
        std::filesystem::remove(copy());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The 15 ms poller slows the child's rewrite enough for the parent's 0.5 ms polling to
            // catch the copy at each size.
            platform::Loop().AddPoller(
                [] { std::this_thread::sleep_for(std::chrono::milliseconds(15)); });
            clsID3V230Writer writer;
            writer.SetSongTitle("New");
            writer.WriteID3V230Tag(song().string());
            ::_exit(0);
        }
        bool killedMidCopy = false;
        // The loop polls for at most 20,000 rounds of 0.5 ms, about ten seconds. If the child
        // finishes first, killedMidCopy stays false and the assertion below fails.
        for (int i = 0; i < 20'000; ++i) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) {
                break;
            }
            if (SizeOf(copy()) >= killAt) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                killedMidCopy = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ASSERT_TRUE(killedMidCopy);
        const auto now = ReadBytes(song());
        EXPECT_TRUE(now == before || now == after) << "size " << now.size();
        const auto copySize = SizeOf(copy());
        // The copy size is taken again after 100 ms. An unchanged size shows that nothing is still
        // writing to it after the kill.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(SizeOf(copy()), copySize);
        EXPECT_LT(copySize, static_cast<std::int64_t>(after.size()));

        // The next rewrite removes the stale copy and completes.
        clsID3V230Writer writer;
        writer.SetSongTitle("New");
        writer.WriteID3V230Tag(song().string());
        EXPECT_TRUE(ReadBytes(song()) == after);
        EXPECT_FALSE(std::filesystem::exists(copy()));
    }
}

} // namespace
