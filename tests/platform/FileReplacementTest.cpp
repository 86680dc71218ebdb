/*
 * Tests whole-file writes that go to a copy at kReplacementCopyName in the target's folder, which
 * takes the target's name on Commit. They use both ReplaceFileContent and a FileReplacement driven
 * step by step. Cases cover the old mode, long names, entries found at the copy's name, full
 * disks, a folder held by another replacement in this process or another, commits that expect the
 * version read, and CopyRange in blocks with the event loop turning between them.
 */
#include "support/CommitHook.h"
#include "support/FormsTest.h"
#include "support/FullDisk.h"

#include "platform/Failure.h"
#include "platform/forms/EventLoop.h"
#include "platform/fs/FileReplacement.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using fs::FileReplacement;
using fs::ReplaceFileContent;
using testsupport::ReadBytes;
using testsupport::ScopedCommitHook;
using testsupport::ScopedExchangeRefused;
using testsupport::WriteBytes;

namespace {

class FileReplacementTest : public testsupport::FormsTest {
protected:
    // Each test gets a fresh folder under temp; the target is only named here, so a test that
    // creates no file sees the first write make it.
    void SetUp() override {
        FormsTest::SetUp();
        folder = temp / "folder";
        std::filesystem::create_directories(folder);
        target = folder / "f.txt";
    }
    std::filesystem::path Copy() const { return folder / fs::kReplacementCopyName; }
    // symlink_status sees a link at the copy's name even when it points nowhere, and the
    // error_code form reports a missing entry as false instead of throwing.
    bool CopyLeft() const {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(Copy(), ec));
    }
    std::vector<std::string> Entries() const { return testsupport::EntryNames(folder); }
    // Keeps only the permission, set-id and sticky bits, so the result compares directly with
    // chmod values; gives 0 when stat fails.
    static mode_t ModeOf(const std::filesystem::path& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    std::filesystem::path folder;
    std::filesystem::path target;
};

TEST_F(FileReplacementTest, replace_writesWholeContentAndLeavesNothingElse) {
    ReplaceFileContent(target, "first"); // no file yet
    EXPECT_EQ(ReadBytes(target), "first");
    ReplaceFileContent(target, "new");
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(Entries(), std::vector<std::string>{"f.txt"});
}

TEST_F(FileReplacementTest, oldFileMode_passesToTheNewFile) {
    // Each pass rewrites the same target and sets its mode first, so the mode checked is the one
    // chmod just set, not one left by the previous pass.
    for (const mode_t mode : {0600u, 0640u, 0755u}) {
        SCOPED_TRACE(mode);
        WriteBytes(target, "old");
        ::chmod(target.c_str(), mode);
        ReplaceFileContent(target, "new");
        EXPECT_EQ(ModeOf(target), mode);
    }
}

TEST_F(FileReplacementTest, nameOf255Bytes_isWritten) {
    // 251 letters plus ".txt" make a 255-byte name; the copy keeps its own fixed name beside it
    // during the write.
    const auto longest = folder / (std::string(251, 'n') + ".txt");
    WriteBytes(longest, "old");
    ReplaceFileContent(longest, "new");
    EXPECT_EQ(ReadBytes(longest), "new");
    EXPECT_FALSE(CopyLeft());
}

TEST_F(FileReplacementTest, linkPlantedAtCopyName_isNotWrittenThrough) {
    WriteBytes(target, "old");
    WriteBytes(temp / "victim", "keep me");
    // The link at the copy's name points out of the folder; the replacement must neither write
    // through it to the victim nor leave it behind.
    std::filesystem::create_symlink(temp / "victim", Copy());
    ReplaceFileContent(target, "new");
    EXPECT_EQ(ReadBytes(temp / "victim"), "keep me");
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_FALSE(CopyLeft());
}

TEST_F(FileReplacementTest, staleCopy_isRemovedByTheNextWriteToTheFolder) {
    // A 100000-byte file at the copy's name, with no replacement running, stands for what a killed
    // writer leaves; writing any other file of the folder removes it.
    WriteBytes(Copy(), std::string(100'000, 'x')); // left by a crash
    ReplaceFileContent(folder / "another.txt", "text");
    EXPECT_FALSE(CopyLeft());
    EXPECT_EQ(Entries(), std::vector<std::string>{"another.txt"});
}

TEST_F(FileReplacementTest, copyCannotBeCreated_failsAndKeepsOldFile) {
    WriteBytes(target, "old");
    // A folder at the copy's name cannot serve as the copy, so the replacement fails before the
    // target is touched and the folder stays.
    std::filesystem::create_directories(Copy()); // a folder holds the copy's name
    EXPECT_THROW(ReplaceFileContent(target, "new"), Failure);
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_TRUE(std::filesystem::is_directory(Copy()));
}

TEST_F(FileReplacementTest, targetThatIsNoFile_isRefused) {
    std::filesystem::create_directories(folder / "sub");
    // Refused in turn: a folder, the copy's own name, and a file inside a folder that does not
    // exist; none may leave a copy.
    for (const auto& bad : {folder / "sub", folder / std::string(fs::kReplacementCopyName),
                            folder / "missing" / "f.txt"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ReplaceFileContent(bad, "new"), Failure);
    }
    EXPECT_TRUE(std::filesystem::is_directory(folder / "sub"));
    EXPECT_FALSE(CopyLeft());
}

TEST_F(FileReplacementTest, fullDisk_failsKeepsOldFileAndLeavesNoCopy) {
    const std::string content = "new content";
    const std::int64_t size = static_cast<std::int64_t>(content.size());
    // content is 11 bytes; the disk takes 0, 4 and then 10 of them, each too few, while the exact
    // fit of 11 after the loop succeeds.
    for (const std::int64_t fits : {std::int64_t{0}, std::int64_t{4}, size - 1}) {
        SCOPED_TRACE(fits);
        WriteBytes(target, "old");
        const testsupport::ScopedFullDisk fullDisk(fits);
        try {
            ReplaceFileContent(target, content);
            ADD_FAILURE() << "the write should have failed";
        } catch (const Failure& f) {
            EXPECT_EQ(f.Number(), failures::kDiskFull);
            // The file the user knows, not the copy.
            EXPECT_EQ(std::string(f.Description()), "Disk full: " + target.string());
        }
        EXPECT_EQ(ReadBytes(target), "old");
        EXPECT_FALSE(CopyLeft());
    }
    const testsupport::ScopedFullDisk exactFit(size);
    ReplaceFileContent(target, content);
    EXPECT_EQ(ReadBytes(target), content);
}

TEST_F(FileReplacementTest, failedWrite_isTakenBackAndCanBeTriedAgain) {
    WriteBytes(target, "old");
    FileReplacement replacement(target);
    replacement.Write("head-");
    {
        const testsupport::ScopedFullDisk fullDisk(7); // "li" of the line fits
        EXPECT_THROW(replacement.Write("line\r\n"), Failure);
    }
    // "head-" is 5 bytes and the 7-byte disk took 2 more; BytesWritten back at 5 shows those 2
    // were taken back, so the retry lands right after "head-".
    EXPECT_EQ(replacement.BytesWritten(), 5);
    replacement.Write("line\r\n");
    replacement.Commit();
    EXPECT_EQ(ReadBytes(target), "head-line\r\n");
}

TEST_F(FileReplacementTest, notCommitted_deletesCopyAndKeepsFile) {
    WriteBytes(target, "old");
    {
        // Leaving the scope without Commit destroys the replacement, which removes the copy that
        // CopyLeft just saw.
        FileReplacement replacement(target);
        replacement.Write("half");
        EXPECT_TRUE(CopyLeft());
    }
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_FALSE(CopyLeft());
}

TEST_F(FileReplacementTest, secondReplacementInSameFolder_failsWhileTheFirstRuns) {
    std::filesystem::create_directories(temp / "other");
    {
        // Within one process a second replacement in a held folder throws kFileAlreadyOpen at
        // once; one in another folder goes ahead, and once first commits the folder takes writes
        // again.
        FileReplacement first(target);
        first.Write("first");
        try {
            ReplaceFileContent(folder / "g.txt", "second");
            ADD_FAILURE() << "the folder is held by the first replacement";
        } catch (const Failure& f) {
            EXPECT_EQ(f.Number(), failures::kFileAlreadyOpen);
        }
        ReplaceFileContent(temp / "other" / "g.txt", "elsewhere");
        first.Commit();
    }
    ReplaceFileContent(folder / "g.txt", "second");
    EXPECT_EQ(ReadBytes(target), "first");
    EXPECT_EQ(ReadBytes(folder / "g.txt"), "second");
    EXPECT_EQ(ReadBytes(temp / "other" / "g.txt"), "elsewhere");
}

// A child process starts a replacement, writes part of it, tells the parent through a pipe and
// then waits; what it does then (finish or die) is up to the case.
class ChildReplacement {
public:
    // The child writes 4096 'c' bytes, sends one byte, then sleeps 200 ms or 60 s before adding
    // "child" and committing; it exits 0 on success, 1 on any exception and 2 when the byte cannot
    // be sent.
    ChildReplacement(const std::filesystem::path& target, bool finishAfterPause) {
        if (::pipe(pipe_) != 0) {
            return;
        }
        // After fork only the child sees 0; each side closes the pipe end it does not use, so the
        // parent's read returns 0 if the child dies before sending.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(pipe_[0]);
            try {
                FileReplacement replacement(target);
                replacement.Write(std::string(4096, 'c'));
                const char ready = 'r';
                if (::write(pipe_[1], &ready, 1) != 1) {
                    ::_exit(2);
                }
                std::this_thread::sleep_for(
                    std::chrono::milliseconds(finishAfterPause ? 200 : 60'000));
                replacement.Write("child");
                replacement.Commit();
            } catch (const std::exception&) {
                ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(pipe_[1]);
        char ready = 0;
        // True only when the byte arrived, which the child sends after its copy holds data, so the
        // folder is held by then; a failed pipe or fork leaves it false.
        started_ = pid_ > 0 && ::read(pipe_[0], &ready, 1) == 1;
        ::close(pipe_[0]);
    }
    // A child still running is killed and reaped here, so a failed assertion does not leave it
    // sleeping for a minute.
    ~ChildReplacement() {
        if (pid_ > 0) {
            Kill();
        }
    }
    ChildReplacement(const ChildReplacement&) = delete;
    ChildReplacement& operator=(const ChildReplacement&) = delete;

    bool Started() const { return started_; }
    void Kill() {
        ::kill(pid_, SIGKILL);
        Wait();
    }
    // Blocks until the child ends; pid_ becomes -1 so the destructor skips a second kill, and the
    // raw status is returned for WIFEXITED and WEXITSTATUS.
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }

private:
    int pipe_[2] = {-1, -1};
    pid_t pid_ = -1;
    bool started_ = false;
};

TEST_F(FileReplacementTest, processKilledMidWrite_oldFileStaysAndNextWriteLeavesNoCopy) {
    WriteBytes(target, "old");
    {
        // Killed during its 60-second pause, the child never commits and runs no destructor, so
        // its copy stays as after a crash.
        ChildReplacement child(target, false);
        ASSERT_TRUE(child.Started());
        child.Kill();
    }
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_TRUE(CopyLeft()); // what the crash left
    // Replacing another file clears the stale copy; the entries then show the killed write changed
    // nothing else.
    ReplaceFileContent(folder / "next.txt", "next");
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"f.txt", "next.txt"}));
}

TEST_F(FileReplacementTest, folderHeldByAnotherProcess_waitsForItAndThenWrites) {
    WriteBytes(target, "old");
    // The child holds the folder for 200 ms; the parent's replacement waits for it instead of
    // failing, then each file holds its own writer's bytes.
    ChildReplacement child(target, true);
    ASSERT_TRUE(child.Started());
    // Waits for the child's replacement, then replaces another file of the folder.
    ReplaceFileContent(folder / "g.txt", "parent");
    const int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ReadBytes(target), std::string(4096, 'c') + "child");
    EXPECT_EQ(ReadBytes(folder / "g.txt"), "parent");
    EXPECT_FALSE(CopyLeft());
}

TEST_F(FileReplacementTest, readOnlyFolder_failsAndKeepsOldFile) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root ignores folder permissions";
    }
    WriteBytes(target, "old");
    ::chmod(folder.c_str(), 0555);
    EXPECT_THROW(ReplaceFileContent(target, "new"), Failure);
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(ReadBytes(target), "old");
}

// The identity of the file at path, taken from an open descriptor as a reader takes it.
fs::FileIdentity IdentityAt(const std::filesystem::path& path) {
    // Opens the file through fs::File and reads its identity from that descriptor; the tests take
    // it before the copy is made.
    const fs::File file(path.string(), fs::File::Mode::Read);
    return fs::IdentityOf(file.Descriptor());
}

TEST_F(FileReplacementTest, commitExpectingAVersion_nameStillNamesIt_replaces) {
    for (const bool exchange : {true, false}) {
        SCOPED_TRACE(exchange ? "names exchanged" : "checked and renamed");
        // With true, the name exchange is refused, so the pass where exchange is false commits by
        // checking and then renaming.
        const ScopedExchangeRefused refused(!exchange);
        WriteBytes(target, "old");
        const auto read = IdentityAt(target);
        FileReplacement replacement(target);
        replacement.Write("new");
        replacement.Commit(read);
        EXPECT_EQ(ReadBytes(target), "new");
        EXPECT_EQ(Entries(), std::vector<std::string>{"f.txt"});
        EXPECT_TRUE(replacement.Committed());
    }
}

// Another program acts on the file between the read and the rename: the rename does not
// happen, the copy goes, and the file stays as the other program left it.
TEST_F(FileReplacementTest, commitExpectingAVersion_fileChangedMeanwhile_refusedAndCopyGone) {
    struct Case {
        const char* name;
        std::function<void()> change;
        std::optional<std::string> after; // none: no file
    };
    // A file renamed over the target is a different file even with the same bytes, so the second
    // case is refused by identity, not content.
    auto renameOver = [&](const std::string& bytes) {
        WriteBytes(folder / "other", bytes);
        std::filesystem::rename(folder / "other", target);
    };
    const std::vector<Case> cases = {
        {"another file renamed over it", [&] { renameOver("theirs"); }, "theirs"},
        {"the same bytes renamed over it", [&] { renameOver("old"); }, "old"},
        {"one byte appended in place",
         [&] {
             std::ofstream out(target, std::ios::binary | std::ios::app);
             out << '!';
         },
         "old!"},
        {"modification time changed",
         [&] {
             const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             ::utimensat(AT_FDCWD, target.c_str(), times, 0);
         },
         "old"},
        {"removed", [&] { std::filesystem::remove(target); }, std::nullopt},
        {"a link to it put in its place",
         [&] {
             // The old file keeps its bytes under another name while a symbolic link takes the
             // target's name; reading through the link still gives "old".
             std::filesystem::rename(target, folder / "moved");
             std::filesystem::create_symlink(folder / "moved", target);
         },
         "old"},
    };
    // Each change lands while the copy is written, along both commits: names exchanged, and
    // checked and renamed where the file system cannot exchange them. And it lands in the last
    // moment, when the copy is complete and about to take the name (after any check made before
    // it): only the exchange sees that.
    for (const auto& c : cases) {
        for (const bool lastMoment : {false, true}) {
            for (const bool exchange : {true, false}) {
                // The last-moment change runs from the commit hook after any check, so only the
                // exchange can notice it; that pass is skipped for the check-and-rename commit.
                if (lastMoment && !exchange) {
                    continue;
                }
                SCOPED_TRACE(std::string(c.name) + (lastMoment ? ", in the last moment" : "") +
                             (exchange ? ", names exchanged" : ", checked and renamed"));
                std::filesystem::remove(target);
                std::filesystem::remove(folder / "moved");
                WriteBytes(target, "old");
                const auto read = IdentityAt(target);
                const ScopedCommitHook hook(lastMoment ? c.change : std::function<void()>());
                const ScopedExchangeRefused refused(!exchange);
                FileReplacement replacement(target);
                replacement.Write("new");
                if (!lastMoment) {
                    c.change();
                }
                // Every case throws FileChangedFailure, the copy is gone, and the target stays
                // exactly as the change left it, or absent.
                EXPECT_THROW(replacement.Commit(read), fs::FileChangedFailure);
                EXPECT_FALSE(CopyLeft());
                if (c.after) {
                    EXPECT_EQ(ReadBytes(target), *c.after);
                } else {
                    EXPECT_FALSE(std::filesystem::exists(target));
                }
                EXPECT_FALSE(replacement.Committed());
            }
        }
    }
    // The folder is free again for the next replacement.
    ReplaceFileContent(folder / "g.txt", "next");
    EXPECT_EQ(ReadBytes(folder / "g.txt"), "next");
}

// A source file for CopyRange: in the test's folder (copied in the kernel), or in memory,
// which lies on another file system (the kernel refuses; read and written instead).
struct CopySource {
    const char* name;
    bool inMemory;
};

class CopyRangeSource {
public:
    // The in-memory source is filled by a loop that resumes after short writes and stops on error,
    // then opened by path through /proc/self/fd, which works only while memfd_ keeps the
    // descriptor open.
    CopyRangeSource(const CopySource& kind, const std::filesystem::path& folder,
                    const std::string& bytes) {
        if (kind.inMemory) {
            memfd_.Reset(::memfd_create("source", MFD_CLOEXEC));
            const char* at = bytes.data();
            for (auto left = bytes.size(); left > 0;) {
                const auto n = ::write(memfd_.Get(), at, left);
                if (n <= 0) {
                    break;
                }
                at += n;
                left -= static_cast<std::size_t>(n);
            }
            path_ = "/proc/self/fd/" + std::to_string(memfd_.Get());
        } else {
            path_ = folder / "source";
            WriteBytes(path_, bytes);
        }
    }
    fs::File Open() const { return fs::File(path_.string(), fs::File::Mode::Read); }

private:
    UniqueFd memfd_;
    std::filesystem::path path_;
};

const std::vector<CopySource> kCopySources = {{"same file system", false},
                                              {"another file system", true}};

// Byte values vary with position, so a block copied from or to the wrong offset changes the
// compared result.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    }
    return bytes;
}

TEST_F(FileReplacementTest, copyRange_everyByteInBlocksWithTheLoopBetween) {
    // 2 blocks plus 1000 bytes copied from offset 7 leave 2 blocks plus 993 bytes; those three
    // blocks give the poller two loop turns between them.
    const auto bytes = Pattern(2 * fs::kReplacementBlockSize + 1000);
    for (const auto& kind : kCopySources) {
        SCOPED_TRACE(kind.name);
        const CopyRangeSource source(kind, temp.Path(), bytes);
        WriteBytes(target, "old");
        int turns = 0;
        const int poller = Loop().AddPoller([&turns] { ++turns; });
        {
            auto file = source.Open();
            FileReplacement replacement(target);
            replacement.Write("head");
            replacement.CopyRange(file, 7, static_cast<std::int64_t>(bytes.size()) - 7);
            replacement.Write("tail");
            replacement.Commit();
        }
        Loop().RemovePoller(poller);
        EXPECT_TRUE(ReadBytes(target) == "head" + bytes.substr(7) + "tail");
        EXPECT_EQ(turns, 2); // three blocks
    }
}

TEST_F(FileReplacementTest, copyRange_fullDiskOrShortSource_failsKeepsOldFileLeavesNoCopy) {
    const auto bytes = Pattern(fs::kReplacementBlockSize + 500);
    const auto length = static_cast<std::int64_t>(bytes.size());
    struct Case {
        const char* name;
        std::optional<std::int64_t> fits; // none: the disk has room
        std::int64_t asked;
        int number;
    };
    // A 1000-byte disk fills inside the first block, one byte short of the length fills in the
    // last; asking one byte more than the source holds fails with kInputPastEnd.
    const std::vector<Case> cases = {
        {"disk full in the first block", 1000, length, failures::kDiskFull},
        {"disk full in the last block", length - 1, length, failures::kDiskFull},
        {"source shorter than asked", std::nullopt, length + 1, failures::kInputPastEnd},
    };
    for (const auto& kind : kCopySources) {
        const CopyRangeSource source(kind, temp.Path(), bytes);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.name);
            WriteBytes(target, "old");
            std::optional<testsupport::ScopedFullDisk> full;
            if (c.fits) {
                full.emplace(*c.fits);
            }
            auto file = source.Open();
            FileReplacement replacement(target);
            try {
                replacement.CopyRange(file, 0, c.asked);
                ADD_FAILURE() << "the copy should have failed";
            } catch (const Failure& f) {
                EXPECT_EQ(f.Number(), c.number);
            }
            // After a failed copy Commit still throws, and Abandon removes the copy so the old
            // file stays.
            EXPECT_THROW(replacement.Commit(), Failure);
            replacement.Abandon();
            EXPECT_EQ(ReadBytes(target), "old");
            EXPECT_FALSE(CopyLeft());
        }
    }
}

} // namespace
