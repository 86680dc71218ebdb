/*
 * Tests the fs layer that maps drive-letter paths onto host folders. Each test maps "e:" to a
 * folder built by MakeIPodFolder, or maps nothing. It then checks Resolve and the existence
 * queries for case-insensitive matching and unmapped drives, and checks ParseDriveSetting on a
 * semicolon-separated setting.
 */
#include "support/FormsTest.h"

#include "platform/Failure.h"
#include "platform/fs/Drives.h"
#include "platform/fs/FileSystem.h"

using namespace platform;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

class FileSystemTest : public testsupport::FormsTest {};

// Each component that exists is matched without regard to case, and the result carries the
// folder's own spelling, so "ipod_control" comes back as "iPod_Control".
TEST_F(FileSystemTest, resolve_matchesExistingComponentsIgnoringCase) {
    const auto ipod = MakeIPodFolder("ipod");
    MapDrive("e:", ipod);
    EXPECT_EQ(fs::Resolve("e:\\ipod_control\\itunes\\iTunesDB"),
              ipod / "iPod_Control" / "iTunes" / "iTunesDB");
    EXPECT_TRUE(fs::FileExists("E:\\IPOD_CONTROL\\ITUNES\\ITUNESDB"));
    EXPECT_EQ(fs::Resolve("e:\\notes\\Lyrics\\x.txt"), ipod / "Notes" / "Lyrics" / "x.txt");
}

// An unmapped drive makes Resolve throw Failure with kDeviceUnavailable, while FileExists and
// FolderExists answer false instead of throwing.
TEST_F(FileSystemTest, unmappedDrive_failsAsDeviceUnavailable) {
    try {
        fs::Resolve("q:\\x");
        FAIL();
    } catch (const Failure& f) {
        EXPECT_EQ(f.Number(), failures::kDeviceUnavailable);
    }
    EXPECT_FALSE(fs::FileExists("q:\\x"));
    EXPECT_FALSE(fs::FolderExists("q:\\"));
}

TEST_F(FileSystemTest, fileExists_falseForFolderEmptyPathAndMissingFile) {
    const auto ipod = MakeIPodFolder("ipod");
    MapDrive("e:", ipod);
    EXPECT_FALSE(fs::FileExists("e:\\notes"));
    EXPECT_FALSE(fs::FileExists(""));
    EXPECT_FALSE(fs::FileExists("e:\\nothing.txt"));
    EXPECT_TRUE(fs::FolderExists("e:\\notes\\"));
}

TEST_F(FileSystemTest, driveSetting_parsesAndSortsEntries) {
    // "bad" has no "=" and "x=1" has no colon after its letter, so both are dropped; the later
    // "e:" entry loses to "E:", whose drive is lowercased, and the result is sorted by drive.
    const auto drives = fs::ParseDriveSetting("g:=/tmp/g;E:=/media/ipod;bad;x=1;e:=/dup");
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].drive, "e:");
    EXPECT_EQ(drives[0].folder, "/media/ipod");
    EXPECT_EQ(drives[1].drive, "g:");
}
