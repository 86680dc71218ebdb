/*
 * Tests tags::FileRewrite, which builds a file's new content in a copy beside it and puts that
 * copy in place only on Commit. The cases cover plain writes, range copies in blocks with
 * message-loop turns counted through LoopTurnsTest, appending another file, and drive-letter
 * paths. They also cover failures such as a full disk, a short source, read-only and missing
 * files, and a link in the copy's place. After each failure the original must be unchanged and no
 * copy may remain.
 */
#include "LoopTurnsTest.h"

#include "platform/Failure.h"
#include "support/FullDisk.h"
#include "tags/FileRewrite.h"

#include <sys/stat.h>
#include <unistd.h>

using platform::Failure;
using tags::FileRewrite;
using tags::kRewriteBlockSize;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// The bytes vary with the index, so a shifted or dropped block changes the content; for example i
// = 8 gives (1048 + 1) & 0xFF = 25.
std::string Pattern(std::int64_t size) {
    std::string s(static_cast<std::size_t>(size), '\0');
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    }
    return s;
}

class FileRewriteTest : public tagstest::LoopTurnsTest {
protected:
    std::filesystem::path Copy() const { return temp / platform::fs::kReplacementCopyName; }
    bool Exists(const std::filesystem::path& p) const {
        std::error_code ec;
        // symlink_status makes a link count as existing by itself, whatever its target.
        return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
    }
};

TEST_F(FileRewriteTest, commit_replacesFileWithCopyAndLeavesNoCopy) {
    const auto song = temp / "a.mp3";
    WriteBytes(song, "HEADERaudio-bytesTAIL");
    ::chmod(song.c_str(), 0600);
    // A stale copy longer than the new content must leave no trace.
    WriteBytes(Copy(), std::string(100, 'x'));
    {
        FileRewrite rewrite(song.string(), ".mp3");
        EXPECT_EQ(ReadBytes(Copy()), "");
        rewrite.Write("NEW-");
        platform::fs::File source(song.string(), platform::fs::File::Mode::Read);
        // Copies 11 bytes starting at offset 6 of the original while the original is still in
        // place.
        rewrite.CopyRange(source, 6, 11); // "audio-bytes"
        rewrite.Write("-END");
        EXPECT_EQ(ReadBytes(song), "HEADERaudio-bytesTAIL"); // untouched until Commit
        rewrite.Commit();
        // 4 + 11 + 4 = 19 bytes.
        EXPECT_EQ(rewrite.BytesWritten(), 19);
    }
    EXPECT_EQ(ReadBytes(song), "NEW-audio-bytes-END");
    EXPECT_FALSE(Exists(Copy()));
    struct stat st {};
    ASSERT_EQ(::stat(song.c_str(), &st), 0);
    // The new content keeps the original's permission bits after Commit.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileRewriteTest, programPath_copyLiesBesideFileAsSpelledOnDisk) {
    // MapDrive makes the program path e: refer to temp/ipod, so e:\music\song.mp3 must resolve to
    // the differently cased Music/Song.MP3.
    MapDrive("e:", temp / "ipod");
    WriteBytes(temp / "ipod" / "Music" / "Song.MP3", "old");
    const auto copy = temp / "ipod" / "Music" / platform::fs::kReplacementCopyName;
    FileRewrite rewrite("e:\\music\\song.mp3", ".new");
    EXPECT_TRUE(Exists(copy));
    // The copy path uses the folder's spelling on disk, Music, not the requested music.
    EXPECT_EQ(rewrite.CopyPath(), copy.string());
    rewrite.Write("new");
    rewrite.Commit();
    EXPECT_EQ(ReadBytes(temp / "ipod" / "Music" / "Song.MP3"), "new");
    EXPECT_FALSE(Exists(copy));
}

struct BlockCase {
    std::int64_t length;
    int loopTurns; // the message loop runs between blocks, never after the last
};

class FileRewriteBlocksTest : public FileRewriteTest,
                              public ::testing::WithParamInterface<BlockCase> {};

TEST_P(FileRewriteBlocksTest, copyRange_copiesAllBytesAndPausesBetweenBlocks) {
    const auto c = GetParam();
    const auto song = temp / "a.mp3";
    // Three extra leading bytes make the range start mid-file, at offset 3.
    const auto data = Pattern(c.length + 3);
    WriteBytes(song, data);
    FileRewrite rewrite(song.string(), ".mp3");
    platform::fs::File source(song.string(), platform::fs::File::Mode::Read);
    rewrite.CopyRange(source, 3, c.length);
    source.Close();
    // For example, 2 * kRewriteBlockSize + 5 bytes is three blocks and therefore two turns;
    // exactly one block gives none.
    EXPECT_EQ(loopTurns, c.loopTurns);
    rewrite.Commit();
    EXPECT_EQ(ReadBytes(song), data.substr(3));
}

// Cases are named "length" plus the byte count, for example length0.
INSTANTIATE_TEST_SUITE_P(
    Lengths, FileRewriteBlocksTest,
    ::testing::Values(BlockCase{0, 0}, BlockCase{1, 0}, BlockCase{kRewriteBlockSize, 0},
                      BlockCase{kRewriteBlockSize + 1, 1}, BlockCase{2 * kRewriteBlockSize, 1},
                      BlockCase{2 * kRewriteBlockSize + 5, 2}),
    [](const auto& testCase) { return "length" + std::to_string(testCase.param.length); });

TEST_F(FileRewriteTest, appendFile_addsAnotherFilesWholeContent) {
    const auto song = temp / "a.mp3";
    WriteBytes(song, "old");
    WriteBytes(temp / "pic.jpg", "\xFF\xD8picture");
    FileRewrite rewrite(song.string(), ".mp3");
    rewrite.Write("tag:");
    rewrite.AppendFile((temp / "pic.jpg").string());
    rewrite.Commit();
    EXPECT_EQ(ReadBytes(song), "tag:\xFF\xD8picture");
}

TEST_F(FileRewriteTest, notCommitted_deletesCopyAndKeepsFile) {
    const auto song = temp / "a.mp3";
    WriteBytes(song, "old content");
    {
        FileRewrite rewrite(song.string(), ".mp3");
        rewrite.Write("half");
    }
    EXPECT_EQ(ReadBytes(song), "old content");
    EXPECT_FALSE(Exists(Copy()));
}

TEST_F(FileRewriteTest, writeFailsPartWay_throwsKeepsFileAndDeletesCopy) {
    const auto song = temp / "a.mp3";
    const auto data = Pattern(3 * kRewriteBlockSize);
    WriteBytes(song, data);
    // With room for kRewriteBlockSize + 10 bytes, the first block fits and the second fails
    // part-way, as the checks below expect.
    const testsupport::ScopedFullDisk fullDisk(kRewriteBlockSize + 10);
    {
        FileRewrite rewrite(song.string(), ".mp3");
        platform::fs::File source(song.string(), platform::fs::File::Mode::Read);
        try {
            rewrite.CopyRange(source, 0, 3 * kRewriteBlockSize);
            FAIL() << "the write should have failed";
        } catch (const Failure& f) {
            EXPECT_EQ(f.Number(), platform::failures::kDiskFull);
        }
        EXPECT_EQ(rewrite.BytesWritten(), kRewriteBlockSize); // the failed block is taken back
        // Once a write has failed, the rewrite refuses further writes and the commit.
        EXPECT_THROW(rewrite.Write("more"), Failure);
        EXPECT_THROW(rewrite.Commit(), Failure);
        EXPECT_FALSE(rewrite.Committed());
    }
    EXPECT_EQ(ReadBytes(song), data);
    EXPECT_FALSE(Exists(Copy()));
}

TEST_F(FileRewriteTest, sourceShorterThanRange_failsAndKeepsFile) {
    const auto song = temp / "a.mp3";
    WriteBytes(song, "0123456789");
    {
        FileRewrite rewrite(song.string(), ".mp3");
        platform::fs::File source(song.string(), platform::fs::File::Mode::Read);
        // The range asks for 7 bytes from offset 4, but only 6 (offsets 4 to 9) exist.
        EXPECT_THROW(rewrite.CopyRange(source, 4, 7), Failure);
        EXPECT_THROW(rewrite.Commit(), Failure);
    }
    EXPECT_EQ(ReadBytes(song), "0123456789");
    EXPECT_FALSE(Exists(Copy()));
}

TEST_F(FileRewriteTest, readOnlyFile_refusedBeforeAnyCopy) {
    const auto song = temp / "a.mp3";
    WriteBytes(song, "old");
    ::chmod(song.c_str(), 0444);
    EXPECT_FALSE(tags::FileIsWritable(song.string()));
    try {
        // The constructor must throw kPermissionDenied before making any copy.
        FileRewrite rewrite(song.string(), ".mp3");
        FAIL() << "a read-only file must not be rewritten";
    } catch (const Failure& f) {
        EXPECT_EQ(f.Number(), platform::failures::kPermissionDenied);
    }
    EXPECT_EQ(ReadBytes(song), "old");
    EXPECT_FALSE(Exists(Copy()));
}

TEST_F(FileRewriteTest, fileMadeReadOnlyDuringCopy_commitFailsAndKeepsFile) {
    const auto song = temp / "a.mp3";
    WriteBytes(song, "old");
    {
        FileRewrite rewrite(song.string(), ".mp3");
        rewrite.Write("new");
        ::chmod(song.c_str(), 0444);
        EXPECT_THROW(rewrite.Commit(), Failure);
    }
    EXPECT_EQ(ReadBytes(song), "old");
    EXPECT_FALSE(Exists(Copy()));
}

TEST_F(FileRewriteTest, missingFileOrFolder_throwsAndMakesNoCopy) {
    // Both a missing path and a folder with a song's name are rejected at construction.
    EXPECT_THROW(FileRewrite((temp / "none.mp3").string(), ".mp3"), Failure);
    EXPECT_FALSE(Exists(Copy()));
    std::filesystem::create_directories(temp / "dir.mp3");
    EXPECT_THROW(FileRewrite((temp / "dir.mp3").string(), ".mp3"), Failure);
    EXPECT_FALSE(Exists(Copy()));
}

TEST_F(FileRewriteTest, staleCopyIsLink_linkReplacedTargetUntouched) {
    const auto song = temp / "a.mp3";
    WriteBytes(song, "old");
    WriteBytes(temp / "other.txt", "keep me");
    // A stale link sits at the copy's name; the rewrite must replace the link itself and never
    // write through it into other.txt.
    std::filesystem::create_symlink(temp / "other.txt", Copy());
    {
        FileRewrite rewrite(song.string(), ".mp3");
        rewrite.Write("new");
        rewrite.Commit();
    }
    EXPECT_EQ(ReadBytes(song), "new");
    EXPECT_EQ(ReadBytes(temp / "other.txt"), "keep me");
}

} // namespace
