// An iPod whose disk is mounted read-only (a tmpfs made read-only after the iPod was built on
// it): every delivery of a note, a card or a lyric into a song's MP3 fails, and each message the
// user sees names the note, card or song it was for (or the artist folder that could not be
// made), never the copy the program writes beside a file (".orvane-new"), not even where a copy
// left by a crash lies at that name. Nothing on the iPod changes.
#include "SongPageFixture.h"

#include "platform/fs/FileReplacement.h"
#include "support/FolderSnapshot.h"
#include "support/ReadOnlyMount.h"
#include "support/StandIn.h"
#include "support/TagFormHandOver.h"
#include "tags/frmTagger.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace platform;
using mainwindow::orvaneFrm;

namespace {

namespace fsys = std::filesystem;

const std::string kCopy(fs::kReplacementCopyName);

// Lyrics files (a note and a card each), by the stand-in's song id and the artist and title the
// single-song page is given; named: what the failure must name, below the lyrics root.
struct LyricsCase {
    const char* what;
    const char* id;
    const char* artist;
    const char* title;
    const char* named; // "" : the file itself, <artist>/<title>.<ext>
};

const std::vector<LyricsCase> kLyricsCases = {
    {"over an existing file", "song", "Band", "Song", ""},
    {"a new file in an existing artist folder", "fresh", "Band", "Fresh", ""},
    {"over a file beside a copy left by a crash", "crashed", "Crashed", "Song", ""},
    {"a new artist folder", "newcomer", "Newcomer", "Song", "Newcomer"},
};

// Songs' MP3 files, by their location below the drive.
struct SongCase {
    const char* what;
    const char* id;
    const char* location;
    const char* song; // "<title> by <artist>" as the lyrics reply names it
};

const std::vector<SongCase> kSongCases = {
    {"a song's file", "song", "\\iPod_Control\\Music\\F00\\S1.mp3", "Song by Band"},
    {"a song's file beside a copy left by a crash", "crashed", "\\iPod_Control\\Music\\F01\\S2.mp3",
     "Song by Crashed"},
};

class ReadOnlyIPodTest : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        SongPageTest::SetUp();
        mount_.emplace(temp / "ro", 4u << 20);
        if (!mount_->Mounted()) {
            GTEST_SKIP() << mount_->Refusal();
        }
        ipod = MakeIPodFolder("ro");
        ClearDrives();
        MapDrive("c:", ipod);
        for (const auto& [root, ext] :
             {std::pair{NotesRoot(), ".txt"}, std::pair{ContactsRoot(), ".vcf"}}) {
            testsupport::WriteBytes(root / "Band" / (std::string("Song") + ext), "old Band");
            testsupport::WriteBytes(root / "Crashed" / (std::string("Song") + ext), "old Crashed");
            testsupport::WriteBytes(root / "Crashed" / kCopy, "a copy left by a crash");
        }
        TaggedMp3(ipod / "iPod_Control" / "Music" / "F00" / "S1.mp3");
        TaggedMp3(ipod / "iPod_Control" / "Music" / "F01" / "S2.mp3");
        testsupport::WriteBytes(ipod / "iPod_Control" / "Music" / "F01" / kCopy,
                                "a copy left by a crash");
        const std::string readOnly = mount_->MakeReadOnly();
        if (!readOnly.empty()) {
            GTEST_SKIP() << readOnly;
        }

        site = std::make_unique<testsupport::StandIn>(
            testsupport::StandInSongData(temp / "songs", {{"song", "Band", "Song", "la la"},
                                                          {"fresh", "Band", "Fresh", "la la"},
                                                          {"crashed", "Crashed", "Song", "la la"},
                                                          {"newcomer", "Newcomer", "Song", "la"}}));
        site->Configure();
    }
    void TearDown() override {
        // First, so that nothing is left mounted and the temporary folder can go.
        if (mount_) {
            mount_->Unmount();
        }
        FormInstance<tags::frmTagger>::Reset();
        SongPageTest::TearDown();
    }

    // A fresh main window and tag form, no box shown yet.
    orvaneFrm& Fresh() {
        FormInstance<orvaneFrm>::Reset();
        FormInstance<tags::frmTagger>::Reset();
        dialogs.Clear();
        dialogs.SetOnShow(nullptr);
        return mainwindow::MainWindow();
    }

    // The texts of the critical boxes shown.
    std::vector<std::string> CriticalBoxes() const {
        std::vector<std::string> texts;
        for (const auto& box : dialogs.Shown()) {
            if (box.icon == MsgIcon::Critical) {
                texts.push_back(box.text);
            }
        }
        return texts;
    }

    // The message ends with the read-only disk's failure for the entry at rel (below the iPod,
    // '/' between names), its path given natively or below the drive, and names no copy.
    ::testing::AssertionResult NamesEntry(const std::string& message, const fsys::path& rel) const {
        std::string below = "\\" + rel.string();
        std::replace(below.begin(), below.end(), '/', '\\');
        const auto endsWith = [&](const std::string& tail) {
            return message.size() >= tail.size() &&
                   message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
        };
        if (message.find(kCopy) != std::string::npos) {
            return ::testing::AssertionFailure() << "names the copy: \"" << message << "\"";
        }
        for (const std::string& path : {(ipod / rel).string(), below}) {
            const std::string failure = "Permission denied: " + path;
            if (endsWith(failure) || endsWith(failure + ".")) {
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure()
               << "\"" << message << "\" does not end with \"Permission denied: \" and "
               << (ipod / rel).string() << " or " << below;
    }

    // What the lyrics case's failure names, below the iPod.
    static fsys::path Named(const LyricsCase& c, bool notes) {
        const fsys::path root = notes ? "Notes/Lyrics" : "Contacts/lyrics";
        if (*c.named != '\0') {
            return root / c.named;
        }
        return root / c.artist / (std::string(c.title) + (notes ? ".txt" : ".vcf"));
    }

    // Runs deliver and checks that the iPod's mount is as it was, copies and all.
    template <class Deliver> void ExpectIPodUnchanged(Deliver deliver) {
        const auto before = testsupport::SnapshotOf(ipod);
        deliver();
        EXPECT_EQ(testsupport::SnapshotOf(ipod), before);
    }

    std::optional<testsupport::ScopedTmpfsMount> mount_;
    std::unique_ptr<testsupport::StandIn> site;
};

} // namespace

TEST_F(ReadOnlyIPodTest, singleSongNoteOrCard_boxNamesTheFileOrFolderNeverTheCopy) {
    for (const bool notes : {true, false}) {
        SCOPED_TRACE(notes ? "note" : "card");
        for (const auto& c : kLyricsCases) {
            SCOPED_TRACE(c.what);
            ExpectIPodUnchanged([&] {
                auto& m = Fresh();
                m.artistName.SetText(c.artist);
                m.songName.SetText(c.title);
                m.lyrics.SetText(std::string("Artist: ") + c.artist + "\r\nTitle: " + c.title +
                                 "\r\n\r\nla la\r\n\r\n");
                if (notes) {
                    m.searchNotes_Click();
                } else {
                    m.searchContacts_Click();
                }
                const auto boxes = CriticalBoxes();
                ASSERT_EQ(boxes.size(), 1u) << dialogs.Count() << " boxes";
                std::printf("  %s, %s: \"%s\"\n", notes ? "note" : "card", c.what,
                            boxes[0].c_str());
                EXPECT_TRUE(NamesEntry(boxes[0], Named(c, notes)));
                EXPECT_EQ(m.downloadStatus.Caption().find("has been downloaded"),
                          std::string::npos);
            });
        }
    }
}

TEST_F(ReadOnlyIPodTest, batchNoteOrCard_statusLineAndBoxNameTheFileOrFolderNeverTheCopy) {
    for (const bool notes : {true, false}) {
        SCOPED_TRACE(notes ? "notes" : "cards");
        for (const auto& c : kLyricsCases) {
            SCOPED_TRACE(c.what);
            ExpectIPodUnchanged([&] {
                auto& m = Fresh();
                m.SyncUrlList.AddItem(c.id);
                m.songLocation2.AddItem("L1");
                if (notes) {
                    m.NotesCMD_Click();
                } else {
                    m.LyricsCmd_Click();
                }
                const std::string status = m.syncStatus.Caption();
                std::printf("  %s, %s: \"%s\"\n", notes ? "notes" : "cards", c.what,
                            status.c_str());
                EXPECT_EQ(status.rfind(
                              std::string("Not stored: ") + c.title + " by " + c.artist + "; ", 0),
                          0u)
                    << status;
                EXPECT_TRUE(NamesEntry(status, Named(c, notes)));
                const auto boxes = CriticalBoxes();
                ASSERT_EQ(boxes.size(), 1u) << dialogs.Count() << " boxes";
                EXPECT_TRUE(NamesEntry(boxes[0], Named(c, notes)));
            });
        }
    }
}

TEST_F(ReadOnlyIPodTest, mp3HandOverAndBatch_reasonAndStatusLineNameTheSongNeverTheCopy) {
    for (const auto& c : kSongCases) {
        SCOPED_TRACE(c.what);
        std::string rel = c.location + 1;
        std::replace(rel.begin(), rel.end(), '\\', '/');

        // The tag form's hand-over, as the MP3 batch makes it for one song.
        ExpectIPodUnchanged([&] {
            Fresh();
            auto& form = testsupport::HandOver("la la", std::string("c:") + c.location);
            const std::string reason = form.LyricNotStoredReason();
            std::printf("  hand-over, %s: \"%s\"\n", c.what, reason.c_str());
            EXPECT_TRUE(NamesEntry(reason, rel));
            EXPECT_EQ(dialogs.Count(), 0u);
        });

        // The MP3 batch: the song's status line and the end line.
        ExpectIPodUnchanged([&] {
            auto& m = Fresh();
            m.SyncUrlList.AddItem(c.id);
            m.songLocation2.AddItem(c.location);
            m.writeID3_Click();
            const std::string end = m.syncStatus.Caption();
            std::printf("  MP3 batch, %s: \"%s\"\n", c.what, end.c_str());
            EXPECT_EQ(end.rfind(std::string("Lyric Download Complete. Not stored: 1 of 1 song; the "
                                            "last: ") +
                                    c.song + "; ",
                                0),
                      0u)
                << end;
            EXPECT_TRUE(NamesEntry(end, rel));
            EXPECT_TRUE(CriticalBoxes().empty());
        });
    }
}
