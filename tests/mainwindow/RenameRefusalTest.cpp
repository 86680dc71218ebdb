// Notes, cards and lyrics in MP3 files where renameat2's flags are refused: by a file system
// without them (FAT before Linux 6.0, FUSE file systems such as bindfs) or by a sandbox that
// allows only the plain rename. Each takes the route of file systems that cannot exchange names
// and is written, with nothing left beside it.
#include "SongPageFixture.h"

#include "platform/fs/ExchangeCommit.h"
#include "support/BindfsMount.h"
#include "support/CommitHook.h"
#include "support/InChild.h"
#include "support/RenameSandbox.h"
#include "support/TagFormHandOver.h"
#include "tags/frmTagger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

using namespace platform;
using mainwindow::orvaneFrm;

namespace {

namespace fsys = std::filesystem;

constexpr const char* kSongLocation = "\\iPod_Control\\Music\\F00\\S1.mp3";

class RenameRefusalTest : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        SongPageTest::SetUp();
        Prepare(ipod);
    }
    void TearDown() override {
        FormInstance<tags::frmTagger>::Reset();
        SongPageTest::TearDown();
    }

    // An old note and card of Band's Song, and a tagged MP3 file without a lyric.
    static void Prepare(const fsys::path& root) {
        testsupport::WriteBytes(root / "Notes" / "Lyrics" / "Band" / "Song.txt", "old");
        testsupport::WriteBytes(root / "Contacts" / "lyrics" / "Band" / "Song.vcf", "old");
        TaggedMp3(root / "iPod_Control" / "Music" / "F00" / "S1.mp3");
    }

    // A fresh main window showing title's lyric by Band.
    orvaneFrm& Page(const std::string& title) {
        FormInstance<orvaneFrm>::Reset();
        FormInstance<tags::frmTagger>::Reset();
        dialogs.Clear();
        auto& m = mainwindow::MainWindow();
        m.artistName.SetText("Band");
        m.songName.SetText(title);
        m.lyrics.SetText("Artist: Band\r\nTitle: " + title + "\r\n\r\nla la\r\n\r\n");
        return m;
    }

    // A new note, a new card, a note over a note and a lyric into a song's MP3 file, on the iPod
    // at root (the drive c:). What went wrong, one line each; "" when each was written and no
    // copy or other name is left beside any of them.
    std::string DeliverAll(const fsys::path& root) {
        std::string wrong;
        const auto expect = [&](bool ok, const std::string& what) {
            if (!ok) {
                wrong += what + "\n";
            }
        };
        const auto contains = [](const fsys::path& file, const std::string& text) {
            return testsupport::ReadBytes(file).find(text) != std::string::npos;
        };
        const auto boxes = [&] {
            std::string texts;
            for (const auto& box : dialogs.Shown()) {
                texts += " [" + box.text + "]";
            }
            return texts;
        };

        Page("Fresh").searchNotes_Click();
        expect(contains(root / "Notes" / "Lyrics" / "Band" / "Fresh.txt", "la la"),
               "the new note was not written:" + boxes());
        Page("Fresh").searchContacts_Click();
        expect(contains(root / "Contacts" / "lyrics" / "Band" / "Fresh.vcf", "la la"),
               "the new card was not written:" + boxes());
        Page("Song").searchNotes_Click();
        expect(contains(root / "Notes" / "Lyrics" / "Band" / "Song.txt", "la la"),
               "the note over a note was not written:" + boxes());

        FormInstance<tags::frmTagger>::Reset();
        auto& form = testsupport::HandOver("la la", std::string("c:") + kSongLocation);
        const auto song = root / "iPod_Control" / "Music" / "F00" / "S1.mp3";
        expect(StoredLyric(song) == "la la",
               "the lyric was not stored in the MP3 file: " + form.LyricNotStoredReason());

        for (const auto& entry : fsys::recursive_directory_iterator(root)) {
            expect(entry.path().filename().string().rfind(".orvane", 0) != 0,
                   "left beside: " + entry.path().string());
        }
        return wrong;
    }
};

// How renameat2's flags are refused.
struct Refusal {
    const char* name;
    fs::RenameRefusal refusal;
};

constexpr unsigned kBothFlags = RENAME_EXCHANGE | RENAME_NOREPLACE;

const Refusal kRefusals[] = {
    // File systems: the names are looked up first, then the flags refused.
    {"exchange_EINVAL", {RENAME_EXCHANGE, EINVAL, true}},
    {"no_replace_EINVAL", {RENAME_NOREPLACE, EINVAL, true}},
    {"both_EINVAL", {kBothFlags, EINVAL, true}},
    {"both_ENOSYS", {kBothFlags, ENOSYS, true}},
    {"both_EOPNOTSUPP", {kBothFlags, EOPNOTSUPP, true}},
    {"exchange_EOPNOTSUPP", {RENAME_EXCHANGE, EOPNOTSUPP, true}},
    // Sandboxes: the call is refused before anything is looked at.
    {"sandbox_both_EPERM", {kBothFlags, EPERM, false}},
    {"sandbox_both_ENOSYS", {kBothFlags, ENOSYS, false}},
    {"sandbox_exchange_EPERM", {RENAME_EXCHANGE, EPERM, false}},
};

class RenameRefusedTest : public RenameRefusalTest,
                          public ::testing::WithParamInterface<Refusal> {};

TEST_P(RenameRefusedTest, notesCardsAndMp3LyricsAreWrittenWithNothingBeside) {
    const testsupport::ScopedRenameRefusal refused(GetParam().refusal);
    EXPECT_EQ(DeliverAll(ipod), "");
}

INSTANTIATE_TEST_SUITE_P(Refusals, RenameRefusedTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& row) { return std::string(row.param.name); });

// A seccomp filter that refuses renameat2 with EPERM, in a child of the test's.
TEST_F(RenameRefusalTest, sandboxRefusingRenameat2WithEPERM_everythingIsWritten) {
    const std::string result = testsupport::RunInChild([&]() -> std::string {
        if (const auto refusal = testsupport::RefuseRenameat2(EPERM); !refusal.empty()) {
            return testsupport::kSkipInChild + refusal;
        }
        return DeliverAll(ipod);
    });
    if (result.rfind(testsupport::kSkipInChild, 0) == 0) {
        GTEST_SKIP() << result;
    }
    EXPECT_EQ(result, "");
}

// The iPod's folder seen through bindfs, a FUSE file system without renameat2's flags, mounted in
// a mount namespace of a child of the test's.
TEST_F(RenameRefusalTest, fuseFileSystemWithoutRenameFlags_everythingIsWritten) {
    const auto mounted = temp / "fuse";
    fsys::create_directories(mounted);
    ClearDrives();
    MapDrive("c:", mounted);
    const std::string result = testsupport::RunInChild([&]() -> std::string {
        const testsupport::BindfsMount mount(ipod, mounted);
        if (!mount.Mounted()) {
            return testsupport::kSkipInChild + mount.Refusal();
        }
        // The mount refuses the flags as such file systems do.
        const auto probe = mounted / "probe";
        testsupport::WriteBytes(probe, "");
        const bool refuses = ::renameat2(AT_FDCWD, probe.c_str(), AT_FDCWD,
                                         (mounted / "probe2").c_str(), RENAME_NOREPLACE) != 0 &&
                             fs::RenameFlagsRefused(errno);
        fsys::remove(probe);
        fsys::remove(mounted / "probe2");
        std::string wrong = DeliverAll(mounted);
        if (!refuses) {
            wrong += "(bindfs took RENAME_NOREPLACE here)\n";
        }
        return wrong;
    });
    if (result.rfind(testsupport::kSkipInChild, 0) == 0) {
        GTEST_SKIP() << result;
    }
    EXPECT_EQ(result, "");
}

} // namespace
