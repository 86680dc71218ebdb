// Paths below a drive walked without following links, by openat2 and name by name: names
// matched ignoring letter case, "." passed over, ".." refused, a link in the middle or at the
// end refused with its own failure, the drive's own folder a link; and every write through
// such a path leaves the folder outside the drive as it was.
#include "support/BlockedFifoWriter.h"
#include "support/ComponentWalk.h"
#include "support/FolderSnapshot.h"
#include "support/FormsTest.h"
#include "support/SpecialFiles.h"

#include "platform/Failure.h"
#include "platform/fs/DriveWalk.h"
#include "platform/fs/FileReplacement.h"
#include "platform/fs/FileSystem.h"

#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/stat.h>

using namespace platform;
using namespace std::string_literals;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

enum class Route { Openat2, NameByName };

const char* RouteName(Route r) {
    return r == Route::Openat2 ? "openat2 when it can" : "name by name";
}

class DriveWalkTest : public testsupport::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        drive = temp / "drive";
        outside = temp / "outside";
        std::filesystem::create_directories(drive / "Music" / "F00");
        WriteBytes(drive / "Music" / "F00" / "Song.mp3", "song");
        std::filesystem::create_directories(outside / "folder");
        WriteBytes(outside / "folder" / "Song.mp3", "outside song");
        WriteBytes(outside / "file.mp3", "outside file");
        // A folder, a file and a dangling name below the drive that lead outside it.
        std::filesystem::create_directory_symlink(outside / "folder", drive / "Music" / "F01");
        std::filesystem::create_symlink(outside / "file.mp3",
                                        drive / "Music" / "F00" / "Linked.mp3");
        std::filesystem::create_symlink(outside / "none.mp3",
                                        drive / "Music" / "F00" / "Dangling.mp3");
        // The drive's own folder reached through a link, as a mount point may be.
        std::filesystem::create_directory_symlink(drive, temp / "drivelink");
        ClearDrives();
        MapDrive("e:", drive);
        MapDrive("l:", temp / "drivelink");
    }

    // Runs check once along each route.
    static void OnEachRoute(const std::function<void(Route)>& check) {
        for (const Route r : {Route::Openat2, Route::NameByName}) {
            SCOPED_TRACE(RouteName(r));
            std::optional<testsupport::ScopedNameByNameWalk> byName;
            if (r == Route::NameByName) {
                byName.emplace();
            }
            check(r);
        }
    }

    // The description of the failure that action throws; "" when it throws none.
    static std::string FailureOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const Failure& f) {
            return f.Description();
        }
        return "";
    }

    std::filesystem::path drive;   // mapped as e:
    std::filesystem::path outside; // the folder the drive's links lead to
};

bool KernelHasOpenat2() {
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
    if (fd >= 0) {
        ::close(static_cast<int>(fd));
        return true;
    }
    return false;
}

} // namespace

TEST_F(DriveWalkTest, pathsBelowTheDrive_matchedIgnoringCaseAndNoLinkFollowed) {
    struct Case {
        std::string path;
        std::string opened; // the File opened for reading: its native path below temp, or the
                            // failure's description
        bool exists;        // FileExists
        std::string link;   // LinkOnTheWay's description, "" for none
    };
    const std::string song = "drive/Music/F00/Song.mp3";
    const std::string dotdot = "Path/File access error: \\music\\..\\..\\outside\\file.mp3";
    const std::vector<Case> cases = {
        {"e:\\Music\\F00\\Song.mp3", song, true, ""},
        {"e:\\music\\f00\\song.mp3", song, true, ""},
        {"E:\\MUSIC\\F00\\SONG.MP3", song, true, ""},
        {"e:/Music//F00/./Song.mp3", song, true, ""},
        {"l:\\music\\f00\\song.mp3", "drivelink/Music/F00/Song.mp3", true, ""},
        {"e:\\music\\f01\\song.mp3", "a link on the iPod: \\Music\\F01", false,
         "a link on the iPod: \\Music\\F01"},
        {"e:\\music\\f01\\sub\\song.mp3", "a link on the iPod: \\Music\\F01", false,
         "a link on the iPod: \\Music\\F01"},
        {"e:\\music\\f00\\linked.mp3", "a link on the iPod: \\Music\\F00\\Linked.mp3", false,
         "a link on the iPod: \\Music\\F00\\Linked.mp3"},
        {"e:\\music\\f00\\dangling.mp3", "a link on the iPod: \\Music\\F00\\Dangling.mp3", false,
         "a link on the iPod: \\Music\\F00\\Dangling.mp3"},
        {"e:\\music\\..\\..\\outside\\file.mp3", dotdot, false, ""},
        {"e:\\..\\outside\\file.mp3", "Path/File access error: \\..\\outside\\file.mp3", false, ""},
        {"e:\\missing\\song.mp3", "File not found: " + (drive / "missing").string(), false, ""},
        // Spelled as on the disk, a link is met in the one-step walk: refused all the same.
        {"e:\\Music\\F01\\Song.mp3", "a link on the iPod: \\Music\\F01", false,
         "a link on the iPod: \\Music\\F01"},
        // A NUL byte ends every name a system call sees: such a name is no name at all.
        {"e:\\Music\\..\0x\\..\0x\\outside\\file.mp3"s,
         "Bad file name or number: \\Music\\..?x\\..?x\\outside\\file.mp3", false, ""},
        {"e:\\Music\\F00\\Song.mp3\0.txt"s, "Bad file name or number: \\Music\\F00\\Song.mp3?.txt",
         false, ""},
        {"e:\\Mu\0sic\\F00\\Song.mp3"s, "Bad file name or number: \\Mu?sic\\F00\\Song.mp3", false,
         ""},
    };
    OnEachRoute([&](Route) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            std::string opened;
            const std::string failure = FailureOf([&] {
                const fs::File file(c.path, fs::File::Mode::Read);
                opened = file.NativePath().lexically_relative(temp.Path()).string();
                EXPECT_EQ(file.Length(), 4);
            });
            EXPECT_EQ(failure.empty() ? opened : failure, c.opened);
            EXPECT_EQ(fs::FileExists(c.path), c.exists);
            const auto link = fs::LinkOnTheWay(c.path);
            EXPECT_EQ(link ? std::string(link->Description()) : "", c.link);
            if (link) {
                EXPECT_EQ(link->Number(), failures::kLinkOnIPod);
            }
        }
        // A link to a folder is no folder of the drive.
        EXPECT_TRUE(fs::FolderExists("e:\\music\\f00"));
        EXPECT_FALSE(fs::FolderExists("e:\\music\\f01"));
        EXPECT_TRUE(fs::FolderExists("l:\\"));
    });
}

TEST_F(DriveWalkTest, resolve_linkOnTheWayThrowsMissingFolderAppendedAsGiven) {
    OnEachRoute([&](Route) {
        EXPECT_EQ(fs::Resolve("e:\\music\\f00\\song.MP3"), drive / "Music" / "F00" / "Song.mp3");
        EXPECT_EQ(fs::Resolve("e:\\music\\New\\x.txt"), drive / "Music" / "New" / "x.txt");
        EXPECT_EQ(FailureOf([] { fs::Resolve("e:\\music\\f01\\song.mp3"); }),
                  "a link on the iPod: \\Music\\F01");
        // The last name is only named, never opened: a link there is the caller's to refuse.
        EXPECT_EQ(fs::Resolve("e:\\music\\f00\\linked.mp3"),
                  drive / "Music" / "F00" / "Linked.mp3");
    });
}

TEST_F(DriveWalkTest, writesThroughLinks_refusedAndNothingOutsideChanges) {
    struct Case {
        const char* name;
        std::function<void()> write;
        std::string failure; // "" : the write succeeds
    };
    const std::string linkedFile = "a link on the iPod: \\Music\\F00\\Linked.mp3";
    const std::string linkedFolder = "a link on the iPod: \\Music\\F01";
    const std::vector<Case> cases = {
        {"create over a link",
         [] { fs::File("e:\\music\\f00\\linked.mp3", fs::File::Mode::CreateEmpty); }, linkedFile},
        {"create over a dangling link",
         [] { fs::File("e:\\music\\f00\\dangling.mp3", fs::File::Mode::CreateEmpty); },
         "a link on the iPod: \\Music\\F00\\Dangling.mp3"},
        {"open a link for writing",
         [] { fs::File("e:\\music\\f00\\linked.mp3", fs::File::Mode::ReadWrite); }, linkedFile},
        {"create in a linked folder",
         [] { fs::File("e:\\music\\f01\\new.mp3", fs::File::Mode::CreateEmpty); }, linkedFolder},
        {"replace a link", [] { fs::ReplaceProgramFile("e:\\music\\f00\\linked.mp3", "x"); },
         linkedFile},
        {"replace in a linked folder",
         [] { fs::ReplaceProgramFile("e:\\music\\f01\\song.mp3", "x"); }, linkedFolder},
        {"replace through a dangling link",
         [] { fs::ReplaceProgramFile("e:\\music\\f00\\dangling.mp3", "x"); },
         "a link on the iPod: \\Music\\F00\\Dangling.mp3"},
        {"make a folder in a linked folder", [] { fs::MakeFolder("e:\\music\\f01\\new"); },
         linkedFolder},
        {"make a folder where a link is", [] { fs::MakeFolder("e:\\music\\f01"); }, linkedFolder},
        {"rename a link",
         [] { fs::RenameFile("e:\\music\\f00\\linked.mp3", "e:\\music\\f00\\m.mp3"); }, linkedFile},
        {"length of a link", [] { fs::FileLength("e:\\music\\f00\\linked.mp3"); }, linkedFile},
        {"require no link", [] { fs::RequireNoLink("e:\\MUSIC\\F01\\"); }, linkedFolder},
        // Allowed: the link itself goes, never what it leads to; a folder of the drive is made
        // where a name is missing, matched names keep their spelling.
        {"replace with a name spelled otherwise",
         [] { fs::ReplaceProgramFile("e:\\MUSIC\\f00\\SONG.MP3", "new"); }, ""},
        {"replace a name holding a NUL",
         [] { fs::ReplaceProgramFile("e:\\music\\f00\\song.mp3\0x"s, "x"); },
         "Bad file name or number: \\music\\f00\\song.mp3?x"},
        {"make a folder holding a NUL", [] { fs::MakeFolder("e:\\music\\..\0\\..\0"s); },
         "Bad file name or number: \\music\\..?\\..?"},
        {"make a new folder", [] { fs::MakeFolder("e:\\music\\F02"); }, ""},
        {"delete a link", [] { fs::DeleteFile("e:\\music\\f00\\dangling.mp3"); }, ""},
    };
    OnEachRoute([&](Route) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const auto before = testsupport::SnapshotOf(outside);
            EXPECT_EQ(FailureOf(c.write), c.failure);
            EXPECT_EQ(testsupport::SnapshotOf(outside), before);
            EXPECT_FALSE(std::filesystem::exists(drive / "Music" / "F00" /
                                                 std::string(fs::kReplacementCopyName)));
        }
        EXPECT_EQ(ReadBytes(drive / "Music" / "F00" / "Song.mp3"), "new");
        EXPECT_TRUE(std::filesystem::is_directory(drive / "Music" / "F02"));
        EXPECT_FALSE(std::filesystem::exists(drive / "Music" / "MUSIC"));
        // Put back what the allowed writes changed, for the next route.
        WriteBytes(drive / "Music" / "F00" / "Song.mp3", "song");
        std::filesystem::remove(drive / "Music" / "F02");
        std::filesystem::create_symlink(outside / "none.mp3",
                                        drive / "Music" / "F00" / "Dangling.mp3");
    });
}

TEST_F(DriveWalkTest, linkAtTheCopysName_removedNeverWrittenThrough) {
    OnEachRoute([&](Route) {
        const auto copy = drive / "Music" / "F00" / std::string(fs::kReplacementCopyName);
        std::filesystem::create_symlink(outside / "file.mp3", copy);
        const auto before = testsupport::SnapshotOf(outside);
        fs::ReplaceProgramFile("e:\\music\\f00\\song.mp3", "new");
        EXPECT_EQ(ReadBytes(drive / "Music" / "F00" / "Song.mp3"), "new");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(copy)));
        EXPECT_EQ(testsupport::SnapshotOf(outside), before);
    });
}

TEST_F(DriveWalkTest, routes_exactNamesInOneOpenat2StepOthersNameByName) {
    if (!KernelHasOpenat2()) {
        GTEST_SKIP() << "this kernel has no openat2";
    }
    const auto walks = [](const char* path) {
        const auto before = fs::CountWalks();
        EXPECT_TRUE(fs::FileExists(path)) << path;
        const auto after = fs::CountWalks();
        return std::make_pair(after.openat2 - before.openat2, after.nameByName - before.nameByName);
    };
    EXPECT_EQ(walks("e:\\Music\\F00\\Song.mp3"),
              std::make_pair(std::uint64_t{1}, std::uint64_t{0}));
    // A name spelled otherwise than on the disk: openat2 finds nothing, the names are matched.
    EXPECT_EQ(walks("e:\\music\\F00\\Song.mp3"),
              std::make_pair(std::uint64_t{0}, std::uint64_t{1}));
    {
        const testsupport::ScopedNameByNameWalk byName;
        EXPECT_EQ(walks("e:\\Music\\F00\\Song.mp3"),
                  std::make_pair(std::uint64_t{0}, std::uint64_t{1}));
    }
}

// A FIFO, a socket or a device at a name below the drive is never opened: an open there could
// block the program for good or run a driver. Each fails as what it is, before any open, and
// stays where it is; a writer waits at the FIFO all along and is never let in.
TEST_F(DriveWalkTest, noRegularFile_neverOpenedAndNamedForWhatItIs) {
    if (const std::string why = testsupport::WhyNoBlockedFifoWriter(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const auto f00 = drive / "Music" / "F00";
    ASSERT_TRUE(testsupport::MakeSpecial(testsupport::Special::Fifo, f00 / "Fifo.mp3"));
    ASSERT_TRUE(testsupport::MakeSpecial(testsupport::Special::Socket, f00 / "Sock.mp3"));
    std::vector<std::pair<std::string, mode_t>> names = {{"Fifo.mp3", S_IFIFO},
                                                         {"Sock.mp3", S_IFSOCK}};
    // Where a device can be made here, its open is never run either.
    if (testsupport::MakeSpecial(testsupport::Special::Device, f00 / "Null.mp3")) {
        names.emplace_back("Null.mp3", S_IFCHR);
    }
    const auto kindAt = [](const std::filesystem::path& p) -> mode_t {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
    };
    // Every way the program reaches a file's content: each is refused the same way.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> uses = {
        {"File Read", [](const std::string& p) { const fs::File f(p, fs::File::Mode::Read); }},
        {"File ReadWrite",
         [](const std::string& p) { const fs::File f(p, fs::File::Mode::ReadWrite); }},
        {"File CreateEmpty",
         [](const std::string& p) { const fs::File f(p, fs::File::Mode::CreateEmpty); }},
        {"ReadFile", [](const std::string& p) { (void)fs::ReadFile(p); }},
        {"ReplaceProgramFile", [](const std::string& p) { fs::ReplaceProgramFile(p, "x"); }},
    };

    // The writer's open returns only when someone opens the FIFO for reading: the program never
    // does. Seen asleep there after each use, it proves that use opened nothing.
    testsupport::BlockedFifoWriter writer(f00 / "Fifo.mp3");
    ASSERT_TRUE(writer.WaitUntilBlocked()) << writer.Seen();

    OnEachRoute([&](Route) {
        if (HasFatalFailure()) {
            return; // the writer is gone: a blocking open would now wait for good
        }
        for (const auto& [name, kind] : names) {
            for (const bool spelledOtherwise : {false, true}) {
                const std::string given =
                    spelledOtherwise ? "e:\\music\\f00\\" + name : "e:\\Music\\F00\\" + name;
                SCOPED_TRACE(given);
                const std::string expected = "not a regular file: \\Music\\F00\\" + name;
                for (const auto& [what, use] : uses) {
                    SCOPED_TRACE(what);
                    try {
                        use(given);
                        ADD_FAILURE() << "no failure";
                    } catch (const Failure& f) {
                        EXPECT_EQ(std::string(f.Description()), expected);
                        EXPECT_EQ(f.Number(), failures::kNotRegularFile);
                    }
                    ASSERT_TRUE(writer.StillBlocked())
                        << "the FIFO was opened for reading: " << writer.Seen();
                    EXPECT_EQ(kindAt(f00 / name), kind);
                    EXPECT_FALSE(std::filesystem::exists(
                        std::filesystem::symlink_status(f00 / fs::kReplacementCopyName)));
                }
                EXPECT_FALSE(fs::FileExists(given));
                ASSERT_TRUE(writer.StillBlocked())
                    << "FileExists opened the FIFO for reading: " << writer.Seen();
            }
        }
    });
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_TRUE(writer.StillBlocked()) << writer.Seen();
    EXPECT_EQ(ReadBytes(f00 / "Song.mp3"), "song");
    // Opened for reading, the FIFO lets the writer go.
    EXPECT_TRUE(writer.Release());
}
