// Names below the iPod that hold a NUL byte, as a damaged or hostile database or a lyric's
// artist and title may bring them: a system call would stop reading at the NUL and see
// another name ("..\0x" read as "..", "AX\0.mp3" as "AX"). Through the song listing, the MP3
// batch, the single song to Notes and to Contacts and the file layer itself, nothing outside
// the iPod, and no file that such a name would cut down to, is opened or changed: the folders
// that hold them are watched for every open (inotify), a FIFO outside has a writer blocked in
// its open that must stay blocked, and their contents are compared before and after. Each row
// runs along both walks (openat2 and name by name). The writer is reached and watched through
// /proc: where that is missing, the tests are skipped.
#include "SongPageFixture.h"

#include "platform/Failure.h"
#include "platform/fs/FileSystem.h"
#include "support/BlockedFifoWriter.h"
#include "support/ComponentWalk.h"
#include "support/FolderSnapshot.h"
#include "support/StandIn.h"
#include "tags/clsID3V230Reader.h"
#include "tags/frmTagger.h"
#include "tools/demoipod/Mp3File.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>

using namespace platform;
using mainwindow::orvaneFrm;

namespace {

const std::string kNul(1, '\0');
// A name that a system call would read as "..".
const std::string kDotDotNul = ".." + kNul + "x";

// Every open of an entry in the watched folders (and of the folders themselves), from the
// last Drain on.
class OpenWatch {
public:
    OpenWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Watch(const std::filesystem::path& folder) {
        const int wd = ::inotify_add_watch(
            fd_, folder.c_str(), IN_OPEN | IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVE | IN_ATTRIB);
        if (wd < 0) {
            return false;
        }
        folders_.emplace_back(wd, folder);
        return true;
    }

    // The events since the last call: "<folder>/<name> <mask>" each.
    std::vector<std::string> Drain() {
        std::vector<std::string> events;
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                std::string folder = "?";
                for (const auto& [wd, path] : folders_) {
                    if (wd == e->wd) {
                        folder = path.string();
                    }
                }
                events.push_back(folder + "/" + (e->len > 0 ? e->name : "") + " mask " +
                                 std::to_string(e->mask));
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return events;
    }

private:
    int fd_;
    std::vector<std::pair<int, std::filesystem::path>> folders_;
};

// Runs check once along each walk.
void OnEachRoute(const std::function<void()>& check) {
    for (const bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "name by name" : "openat2 when it can");
        std::optional<testsupport::ScopedNameByNameWalk> walk;
        if (byName) {
            walk.emplace();
        }
        check();
    }
}

// "a\b" as the database stores it: "a:b".
std::string DbLocation(std::string location) {
    std::replace(location.begin(), location.end(), '\\', ':');
    return location;
}

class NulNamesOnIPodTest : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        // Only a hang reaches this: a delivery blocked on the FIFO outside ends the run.
        ::alarm(60);
        SongPageTest::SetUp();
        // The FIFO's writer is reached and watched through /proc.
        if (const std::string why = testsupport::WhyNoBlockedFifoWriter(); !why.empty()) {
            GTEST_SKIP() << why;
        }
        site = std::make_unique<testsupport::StandIn>(testsupport::StandInSongData(
            temp / "songs",
            {{"one", "Band", "First", "first lyric"}, {"two", "Other", "Second", "second lyric"}}));
        site->Configure();
        outside = temp / "outside";
        music = ipod / "iPod_Control" / "Music";

        // Outside the iPod: a song a cut-down name would reach, and a FIFO with a blocked
        // writer.
        TaggedMp3(outside / "target.mp3");
        ASSERT_EQ(::mkfifo((outside / "fifo").c_str(), 0644), 0);
        writer = std::make_unique<testsupport::BlockedFifoWriter>(outside / "fifo");
        ASSERT_TRUE(writer->WaitUntilBlocked()) << writer->Seen();

        // On the iPod: the files the names with a NUL would be cut down to ("AX", "Band\S1.mp3",
        // "F0\S1.mp3"), and the second song's file, which every batch still delivers to.
        TaggedMp3(music / "F00" / "AX");
        TaggedMp3(music / "Band" / "S1.mp3");
        TaggedMp3(music / "F0" / "S1.mp3");
        TaggedMp3(ipod / "Extra" / "S2.mp3");

        for (const auto& folder : {outside, music, music / "F00", music / "Band", music / "F0"}) {
            ASSERT_TRUE(opens.Watch(folder)) << folder;
        }
    }
    void TearDown() override {
        if (writer) {
            writer->Release();
        }
        FormInstance<tags::frmTagger>::Reset();
        SongPageTest::TearDown();
        ::alarm(0);
    }

    // What must stay as it is: everything outside and every file a cut-down name leads to.
    testsupport::FolderSnapshot Guarded() const {
        auto snapshot = testsupport::SnapshotOf(outside);
        for (const auto& [name, state] : testsupport::SnapshotOf(music)) {
            snapshot["Music/" + name] = state;
        }
        return snapshot;
    }

    // Runs action and checks that it opened and changed nothing guarded.
    void ExpectNothingGuardedTouched(const std::function<void()>& action) {
        const auto before = Guarded();
        opens.Drain();
        action();
        EXPECT_EQ(opens.Drain(), std::vector<std::string>{});
        EXPECT_TRUE(writer->StillBlocked())
            << "the FIFO outside was opened for reading: " << writer->Seen();
        EXPECT_EQ(Guarded(), before);
    }

    // A fresh main window listing the two songs: the first at location, the second in Extra.
    orvaneFrm& ListTwoSongs(const std::string& location) {
        FormInstance<orvaneFrm>::Reset();
        FormInstance<tags::frmTagger>::Reset();
        dialogs.Clear();
        dialogs.SetOnShow(nullptr);
        auto first = Song("Band", "First", "S1");
        first.location = DbLocation(location);
        auto second = Song("Other", "Second", "S2");
        second.location = DbLocation("\\Extra\\S2.mp3");
        return ListSongs({first, second});
    }

    std::filesystem::path outside; // the folder a name cut at its NUL would reach
    std::filesystem::path music;   // iPod_Control\Music
    OpenWatch opens;
    std::unique_ptr<testsupport::BlockedFifoWriter> writer;
    std::unique_ptr<testsupport::StandIn> site;
};

// Song locations with a NUL byte in one name, each with what the name would be cut down to.
struct LocationRow {
    const char* what;
    std::string location;
};

std::vector<LocationRow> LocationRows() {
    // From Music\F00 four ".." reach the folder that holds both the iPod and outside.
    std::string up;
    for (int i = 0; i < 4; ++i) {
        up += kDotDotNul + "\\";
    }
    return {
        {"\"..\"+NUL names up to a song outside",
         "\\iPod_Control\\Music\\F00\\" + up + "outside\\target.mp3"},
        {"\"..\"+NUL names up to a FIFO outside",
         "\\iPod_Control\\Music\\F00\\" + up + "outside\\fifo"},
        {"a file name cut down to the file AX", "\\iPod_Control\\Music\\F00\\AX" + kNul + ".mp3"},
        {"an artist folder cut down to Band", "\\iPod_Control\\Music\\Band" + kNul + "x\\S1.mp3"},
        {"a Music folder cut down to F0", "\\iPod_Control\\Music\\F0" + kNul + "0\\S1.mp3"},
    };
}

} // namespace

TEST_F(NulNamesOnIPodTest, songListing_listsNulLocationsAsStoredAndOpensNothingBelowMusic) {
    OnEachRoute([&] {
        for (const auto& row : LocationRows()) {
            SCOPED_TRACE(row.what);
            ExpectNothingGuardedTouched([&] {
                auto& m = ListTwoSongs(row.location);
                EXPECT_EQ(Titles(), std::vector<std::string>{"Get Songs Off iPod"});
                ASSERT_EQ(m.ipodSongs.Count(), 2);
                EXPECT_EQ(m.songLocation1.Items(),
                          (std::vector<std::string>{row.location, "\\Extra\\S2.mp3"}));
            });
        }
    });
}

TEST_F(NulNamesOnIPodTest, mp3Batch_songAtNulLocationNotStoredNextSongStillDelivered) {
    settings::SettingsWindow().saveLyricsTo.SetText("MP3");
    OnEachRoute([&] {
        for (const auto& row : LocationRows()) {
            SCOPED_TRACE(row.what);
            TaggedMp3(ipod / "Extra" / "S2.mp3");
            ExpectNothingGuardedTouched([&] {
                auto& m = ListTwoSongs(row.location);
                m.ipodSongs.UserToggleCheck(0);
                m.ipodSongs.UserToggleCheck(1);
                // The status line when each tag text's box comes up: at the second, it reports
                // the first song.
                std::vector<std::string> statusAtTagText;
                dialogs.SetOnShow([&](const MessageBoxRequest& box) {
                    if (box.icon == MsgIcon::None) {
                        statusAtTagText.push_back(m.syncStatus.Caption());
                    }
                });
                m.iPodMiniBoxSyncList_Click();
                ASSERT_EQ(statusAtTagText.size(), 2u);
                const std::string notStored = "Not stored: First by Band; ";
                EXPECT_EQ(statusAtTagText[1].rfind(notStored, 0), 0u) << statusAtTagText[1];
                EXPECT_GT(statusAtTagText[1].size(), notStored.size() + 1);
                EXPECT_EQ(statusAtTagText[1].find(kNul), std::string::npos);
                EXPECT_NE(m.syncStatus.Caption().rfind(
                              "Lyric Download Complete. Not stored: 1 of 2 songs; the last: "
                              "First by Band; ",
                              0),
                          std::string::npos)
                    << m.syncStatus.Caption();
                EXPECT_NE(StoredLyric(ipod / "Extra" / "S2.mp3").find("second lyric"),
                          std::string::npos);
            });
        }
    });
}

TEST_F(NulNamesOnIPodTest, singleSong_nulInArtistOrTitle_writtenUnderTheSafeNameOnly) {
    struct Row {
        const char* what;
        std::string artist;
        std::string title;
        std::string folder; // the artist folder below the lyrics root; "" : the root itself
        std::string name;   // the file's name without its extension
    };
    std::string up;
    for (int i = 0; i < 5; ++i) {
        up += kDotDotNul + "\\";
    }
    const std::vector<Row> rows = {
        {"\"..\"+NUL names up to outside", up + "outside", "target" + kNul + ".mp3",
         "..x..x..x..x..xoutside", "target.mp3"},
        {"NUL inside both", "Band" + kNul + "Name", "AX" + kNul, "BandName", "AX"},
        {"an artist of NUL alone", kNul, "Song" + kNul + "x", "", "Songx"},
    };
    OnEachRoute([&] {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            for (const bool notes : {true, false}) {
                SCOPED_TRACE(notes ? "Notes" : "Contacts");
                std::filesystem::remove_all(NotesRoot());
                std::filesystem::remove_all(ContactsRoot());
                FormInstance<orvaneFrm>::Reset();
                dialogs.Clear();
                const auto root = notes ? NotesRoot() : ContactsRoot();
                const auto before = EntriesBelow(ipod);
                ExpectNothingGuardedTouched([&] {
                    auto& m = mainwindow::MainWindow();
                    m.artistName.SetText(row.artist);
                    m.songName.SetText(row.title);
                    m.lyrics.SetText("Artist: Band\r\nTitle: Song\r\n\r\nla la\r\n\r\n");
                    if (notes) {
                        m.searchNotes_Click();
                    } else {
                        m.searchContacts_Click();
                    }
                    EXPECT_NE(m.downloadStatus.Caption().find("has been downloaded"),
                              std::string::npos)
                        << m.downloadStatus.Caption();
                });
                for (const auto& box : dialogs.Shown()) {
                    EXPECT_NE(box.icon, MsgIcon::Critical) << box.text;
                }
                // The lyrics root (made by this delivery), the artist folder and the file: no
                // other name is made, and none holds a NUL byte.
                const auto rel = std::filesystem::relative(root, ipod);
                std::vector<std::string> made = {rel.string()};
                auto file = rel;
                if (!row.folder.empty()) {
                    file /= row.folder;
                    made.push_back(file.string());
                }
                file /= row.name + (notes ? ".txt" : ".vcf");
                made.push_back(file.string());
                std::vector<std::string> after = EntriesBelow(ipod);
                std::vector<std::string> added;
                std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                                    std::back_inserter(added));
                std::sort(made.begin(), made.end());
                EXPECT_EQ(added, made);
                EXPECT_TRUE(std::filesystem::is_regular_file(ipod / file));
            }
        }
    });
}

TEST_F(NulNamesOnIPodTest, fileLayer_nulNameFailsAsBadFileNameBeforeAnySystemCall) {
    std::string up;
    for (int i = 0; i < 3; ++i) {
        up += kDotDotNul + "\\";
    }
    struct Row {
        const char* what;
        std::string path;
        std::string below; // the failure's path below the drive, NUL shown as "?"
    };
    const std::vector<Row> rows = {
        {"up from the drive to a song outside", "c:\\" + kDotDotNul + "\\outside\\target.mp3",
         "\\..?x\\outside\\target.mp3"},
        {"up from Music to the FIFO outside", "c:\\iPod_Control\\Music\\" + up + "outside\\fifo",
         "\\iPod_Control\\Music\\..?x\\..?x\\..?x\\outside\\fifo"},
        {"a name cut down to AX", "c:\\iPod_Control\\Music\\F00\\AX" + kNul + ".mp3",
         "\\iPod_Control\\Music\\F00\\AX?.mp3"},
        {"a folder cut down to F0", "c:\\iPod_Control\\Music\\F0" + kNul + "0\\S1.mp3",
         "\\iPod_Control\\Music\\F0?0\\S1.mp3"},
    };
    // Every way the program reaches a file: each must throw the same failure.
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> uses = {
        {"ReadFile", [](const std::string& p) { (void)fs::ReadFile(p); }},
        {"File Read", [](const std::string& p) { const fs::File f(p, fs::File::Mode::Read); }},
        {"File ReadWrite",
         [](const std::string& p) { const fs::File f(p, fs::File::Mode::ReadWrite); }},
        {"File CreateEmpty",
         [](const std::string& p) { const fs::File f(p, fs::File::Mode::CreateEmpty); }},
        {"FileLength", [](const std::string& p) { (void)fs::FileLength(p); }},
        {"DeleteFile", [](const std::string& p) { fs::DeleteFile(p); }},
    };
    OnEachRoute([&] {
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            ExpectNothingGuardedTouched([&] {
                for (const auto& [name, use] : uses) {
                    SCOPED_TRACE(name);
                    try {
                        use(row.path);
                        ADD_FAILURE() << "no failure";
                    } catch (const Failure& f) {
                        EXPECT_EQ(std::string(f.Description()),
                                  "Bad file name or number: " + row.below);
                        EXPECT_EQ(f.Number(), 52);
                    }
                }
                EXPECT_FALSE(fs::FileExists(row.path));
                EXPECT_FALSE(fs::FolderExists(row.path));
            });
        }
    });
}
