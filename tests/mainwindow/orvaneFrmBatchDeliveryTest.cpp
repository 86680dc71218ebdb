// The batch deliveries to Notes and Contacts against a stand-in service with songs of this
// test's own: skipped songs, the stop at a missing Notes or Contacts folder and the songs it
// leaves queued, a short card after a long one, the status line, the empty queue, a note or card
// that cannot be written (its box, the status line, the songs left queued), and something that
// is not a folder in the way of a lyrics folder.
#include "SongPageFixture.h"

#include "mainwindow/LyricsNote.h"
#include "platform/Failure.h"
#include "support/FolderSnapshot.h"
#include "support/FullDisk.h"
#include "support/StandIn.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <sstream>

using namespace platform;
using mainwindow::orvaneFrm;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The phrase is 28 characters long, so 179 repeats give 5012 characters; substr then cuts the
// lyric to exactly 5000.
const std::string kLongLyric = [] {
    std::string s;
    while (s.size() < 5000) {
        s += "long line of the first song ";
    }
    return s.substr(0, 5000);
}();
// Much shorter than kLongLyric, so any text of the long card left over in the short card's parts
// shows up as non-empty.
const std::string kShortLyric = std::string(300, 's');

class BatchDeliveryTest : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        SongPageTest::SetUp();
        site = std::make_unique<testsupport::StandIn>(testsupport::StandInSongData(
            temp / "songs", {{"one", "Band  Name", "First", "first lyric"},
                             {"two", "Band  Name", "Second", "second lyric"},
                             {"thr", "Other", "Third", "third lyric"},
                             {"lng", "Long Artist", "Long Song", kLongLyric},
                             {"sht", "Short Artist", "Short Song", kShortLyric}}));
        site->Configure();
    }

    // Queues lyrics ids with locations "L<id>", as a batch search leaves them.
    orvaneFrm& Queue(const std::vector<std::string>& ids) {
        auto& m = mainwindow::MainWindow();
        for (const auto& id : ids) {
            m.SyncUrlList.AddItem(id);
            m.songLocation2.AddItem("L" + id);
        }
        return m;
    }
    // notes picks the Notes delivery; otherwise LyricsCmd_Click delivers to Contacts.
    void Run(orvaneFrm& m, bool notes) {
        if (notes) {
            m.NotesCMD_Click();
        } else {
            m.LyricsCmd_Click();
        }
    }
    // The two targets differ in folder case ("Lyrics" against "lyrics") and in extension; callers
    // pass the artist as written to disk, e.g. "BandName" for "Band  Name".
    std::filesystem::path File(bool notes, const std::string& artist,
                               const std::string& title) const {
        return notes ? ipod / "Notes" / "Lyrics" / artist / (title + ".txt")
                     : ipod / "Contacts" / "lyrics" / artist / (title + ".vcf");
    }

    std::unique_ptr<testsupport::StandIn> site;
};

} // namespace

// The run goes one, then the unknown id nope, then thr: nope has no lyric and is skipped without a
// box, and the run goes on to thr.
TEST_F(BatchDeliveryTest, secondSongWithoutLyrics_skippedOthersWrittenListsEmpty) {
    for (const bool notes : {true, false}) {
        SCOPED_TRACE(notes ? "Notes" : "Contacts");
        // A fresh window and an empty box log for each target, so the second pass sees only its
        // own boxes and lists.
        FormInstance<orvaneFrm>::Reset();
        dialogs.Clear();
        auto& m = Queue({"one", "nope", "thr"});
        // The caption is preset to the running text, and the check below must find it replaced by
        // the last song delivered.
        m.syncStatus.SetCaption(notes ? "Downloading lyrics to iPod (Notes)"
                                      : "Downloading lyrics to iPod (Contacts)");
        Run(m, notes);
        // The lyrics root is new: its notice, once, on the first song.
        EXPECT_THAT(Titles(), ElementsAre("Orvane"));
        EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Information);
        // Blank pairs go from the artist: folder, file and status line alike.
        EXPECT_TRUE(std::filesystem::exists(File(notes, "BandName", "First")));
        EXPECT_TRUE(std::filesystem::exists(File(notes, "Other", "Third")));
        EXPECT_EQ(m.syncStatus.Caption(), "Downloaded Third by Other to your iPod.");
        EXPECT_THAT(m.SyncUrlList.Items(), IsEmpty());
        EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
        // syncListAddress is never filled by Queue; it too must be empty after the run.
        EXPECT_THAT(m.syncListAddress.Items(), IsEmpty());
        const std::string written = testsupport::ReadBytes(File(notes, "BandName", "First"));
        EXPECT_NE(written.find("BandName"), std::string::npos);
        EXPECT_NE(written.find("first lyric"), std::string::npos);
    }
    // A batch note carries the link line that plays the song.
    EXPECT_NE(testsupport::ReadBytes(File(true, "Other", "Third"))
                  .find(mainwindow::ListenLink("Other", "Third")),
              std::string::npos);
}

// Both songs have the artist "Band  Name", so they share one BandName folder. The only box is the
// notice of the new lyrics root.
TEST_F(BatchDeliveryTest, twoSongsOneArtist_oneFolderTwoFiles) {
    auto& m = Queue({"one", "two"});
    m.NotesCMD_Click();
    EXPECT_TRUE(std::filesystem::exists(File(true, "BandName", "First")));
    EXPECT_TRUE(std::filesystem::exists(File(true, "BandName", "Second")));
    EXPECT_EQ(dialogs.Count(), 1u);
}

TEST_F(BatchDeliveryTest, folderMissing_stopsAtFirstSongRestStayQueuedAndGoFirstNextTime) {
    struct Case {
        bool notes;
        std::string title;
        std::string codeEnd;
    };
    // Each target has its own box title and a message code at the end of its text.
    const std::vector<Case> cases = {{true, "No iPod Notes folder found", "Error code #812zz"},
                                     {false, "No iPod found", "Message code: 3839c"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        FormInstance<orvaneFrm>::Reset();
        FormInstance<settings::settings>::Reset();
        dialogs.Clear();
        const auto folder = ipod / (c.notes ? "Notes" : "Contacts");
        // With the target's folder removed, the run must stop at the first song.
        std::filesystem::remove_all(folder);
        auto& m = Queue({"one", "two", "thr"});
        m.syncStatus.SetCaption("before");
        Run(m, c.notes);
        ASSERT_THAT(Titles(), ElementsAre(c.title));
        EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
        const std::string& text = dialogs.Shown()[0].text;
        // Only the end of the text is compared: the code the message closes with.
        EXPECT_EQ(text.substr(text.size() - c.codeEnd.size()), c.codeEnd);
        // The song at which the run stopped leaves the queue; the two after it stay, in order.
        EXPECT_THAT(m.SyncUrlList.Items(), ElementsAre("two", "thr"));
        EXPECT_THAT(m.songLocation2.Items(), ElementsAre("Ltwo", "Lthr"));
        EXPECT_EQ(m.syncStatus.Caption(), "before");

        // The next batch, with a song of its own, delivers the two left first.
        std::filesystem::create_directories(folder);
        // A new database with one song, SHRT, so the next batch has a song of its own next to the
        // two left over.
        WriteDatabase({Song("Short Artist", "Short Song", "SHRT")});
        settings::SettingsWindow().saveLyricsTo.SetText(c.notes ? "Notes" : "Contacts");
        // Yes answers "Get Songs Off iPod"; checking row 0 then appends its location after the
        // leftovers, as the next check shows.
        dialogs.Then(MsgResult::Yes);
        m.songsPic_Click();
        m.ipodSongs.UserToggleCheck(0);
        EXPECT_THAT(m.songLocation2.Items(), ElementsAre("Ltwo", "Lthr", Location("SHRT")));
        m.iPodMiniBoxSyncList_Click();
        EXPECT_TRUE(std::filesystem::exists(File(c.notes, "BandName", "Second")));
        EXPECT_TRUE(std::filesystem::exists(File(c.notes, "Other", "Third")));
        EXPECT_TRUE(std::filesystem::exists(File(c.notes, "Short Artist", "Short Song")));
        // First was dropped at the stop and is not delivered later.
        EXPECT_FALSE(std::filesystem::exists(File(c.notes, "BandName", "First")));
        EXPECT_EQ(m.syncStatus.Caption(), "Downloaded Short Song by Short Artist to your iPod.");
        EXPECT_THAT(m.SyncUrlList.Items(), IsEmpty());
        EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
    }
}

TEST_F(BatchDeliveryTest, shortCardAfterLongOne_holdsOnlyItsOwnText) {
    auto& m = Queue({"lng", "sht"});
    m.LyricsCmd_Click();
    // The card is read line by line; the first twelve lines starting with "ORG:" are taken as the
    // lyrics parts.
    std::istringstream card(testsupport::ReadBytes(File(false, "Short Artist", "Short Song")));
    std::vector<std::string> parts; // the twelve lines of lyrics parts
    for (std::string line; std::getline(card, line);) {
        if (line.rfind("ORG:", 0) == 0 && parts.size() < 12) {
            parts.push_back(line.substr(4, line.size() - 5)); // without "ORG:" and the CR
        }
    }
    ASSERT_EQ(parts.size(), 12u);
    // Part 0 begins with the whole 300-character lyric.
    EXPECT_EQ(parts[0].substr(0, 300), kShortLyric);
    // Parts 1 to 11 must be empty: nothing of the long card's later parts carries over into the
    // short one.
    for (std::size_t k = 1; k < 12; ++k) {
        EXPECT_EQ(parts[k], "") << k;
    }
    const std::string longCard = testsupport::ReadBytes(File(false, "Long Artist", "Long Song"));
    // The long card has a part that starts at character 1900 of the lyric.
    EXPECT_NE(longCard.find("ORG:" + kLongLyric.substr(1900, 100)), std::string::npos);
}

TEST_F(BatchDeliveryTest, emptyQueueOrNoIPod_oneBoxListsUnchanged) {
    struct Case {
        bool notes;
        bool iPodThere;
        std::string title;
    };
    const std::vector<Case> cases = {
        {true, true, "Could not establish connection"},
        {false, true, "Could not establish connection"},
        {true, false, "No iPod found"},
        {false, false, "No iPod found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title + (c.notes ? " notes" : " contacts"));
        FormInstance<orvaneFrm>::Reset();
        dialogs.Clear();
        auto& m = mainwindow::MainWindow();
        const auto db = ipod / "iPod_Control" / "iTunes" / "iTunesDB";
        if (c.iPodThere) {
            // An empty database file is enough for the iPod to count as found; the queue stays
            // empty, so the run has nothing to fetch.
            testsupport::WriteBytes(db, "");
        } else {
            std::filesystem::remove(db);
            // Without a database, one song is queued, so the box comes from the missing iPod and
            // not from an empty queue.
            Queue({"one"});
        }
        // One location with no queued id, so both lists start out of step; they must still come
        // back unchanged.
        m.songLocation2.AddItem("selected");
        const auto queueBefore = m.SyncUrlList.Items();
        const auto locationsBefore = m.songLocation2.Items();
        Run(m, c.notes);
        ASSERT_THAT(Titles(), ElementsAre(c.title));
        EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
        if (c.iPodThere) {
            EXPECT_EQ(dialogs.Shown()[0].text,
                      "I could not retrieve the lyrics address on the web. There may be a "
                      "problem with our lyrics webserver. Please try again later..");
        } else {
            EXPECT_NE(dialogs.Shown()[0].text.find("34991b"), std::string::npos);
        }
        EXPECT_EQ(m.SyncUrlList.Items(), queueBefore);
        EXPECT_EQ(m.songLocation2.Items(), locationsBefore);
    }
}

TEST_F(BatchDeliveryTest, noteOrCardCannotBeWritten_boxAndStatusNameItRunStopsRestQueued) {
    // 300 characters as a title make the file name of lng too long to create.
    const std::string longTitle(300, 't'); // longer than a file name may be
    // A service of this test's own, stored in its own folder, with thr before two and an Other
    // song with the long title.
    testsupport::StandIn service(testsupport::StandInSongData(
        temp / "songs-of-this-test", {{"one", "Band  Name", "First", "first lyric"},
                                      {"thr", "Other", "Third", "third lyric"},
                                      {"two", "Band  Name", "Second", "second lyric"},
                                      {"lng", "Other", longTitle, "long title lyric"}}));
    service.Configure();
    struct Case {
        const char* name;
        std::vector<std::string> queue;
        // Makes the failing song's note or card impossible to write (notes: which target).
        std::function<void(bool notes)> prepare;
        std::string failingSong;             // "<title> by <artist>" in the status line
        std::vector<std::string> written;    // titles of the files written before it
        std::vector<std::string> leftQueued; // SyncUrlList after the run
        std::string descriptionStart;        // "" : any description
        std::function<std::string(bool notes)> description; // the whole description, when set
    };
    // Declared before the cases, so the full-disk case's lambda can fill it by reference; the loop
    // resets it right after Run, so the checks and reads that follow have room again.
    std::unique_ptr<testsupport::ScopedFullDisk> fullDisk;
    std::vector<Case> cases = {
        {"a folder where the file goes",
         {"one", "thr", "two"},
         [&](bool notes) { std::filesystem::create_directories(File(notes, "Other", "Third")); },
         "Third by Other",
         {"First"},
         {"two"},
         "",
         nullptr},
        {"a name longer than the file system allows",
         {"one", "lng", "two"},
         [](bool) {},
         longTitle + " by Other",
         {"First"},
         {"two"},
         "",
         nullptr},
        {"a full disk",
         {"one", "thr", "two"},
         [&](bool) { fullDisk = std::make_unique<testsupport::ScopedFullDisk>(0); },
         "First by BandName",
         {},
         {"thr", "two"},
         "Disk full",
         // The note or card the user knows, not the program's copy beside it.
         [&](bool notes) { return "Disk full: " + File(notes, "BandName", "First").string(); }},
    };
    if (::geteuid() != 0) { // the superuser writes into a read-only folder all the same
        cases.push_back({"a read-only artist folder",
                         {"one", "thr", "two"},
                         [&](bool notes) {
                             const auto folder = File(notes, "Other", "Third").parent_path();
                             std::filesystem::create_directories(folder);
                             // Owner read and search only, so no file can be created in the artist
                             // folder.
                             std::filesystem::permissions(folder,
                                                          std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_exec);
                         },
                         "Third by Other",
                         {"First"},
                         {"two"},
                         "Permission denied",
                         nullptr});
    }
    for (const auto& c : cases) {
        for (const bool notes : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (notes ? ", Notes" : ", Contacts"));
            FormInstance<orvaneFrm>::Reset();
            dialogs.Clear();
            // A read-only Other folder from an earlier pass gets its owner rights back first, so
            // remove_all can delete what lies inside it.
            for (const auto& root : {NotesRoot(), ContactsRoot()}) {
                if (std::filesystem::exists(root / "Other")) { // a read-only case's folder
                    std::filesystem::permissions(root / "Other", std::filesystem::perms::owner_all,
                                                 std::filesystem::perm_options::add);
                }
                std::filesystem::remove_all(root);
                std::filesystem::create_directories(root); // no notice of a new lyrics root
            }
            auto& m = Queue(c.queue);
            settings::SettingsWindow(); // loaded (its form state saved) before the disk fills
            c.prepare(notes);
            m.syncStatus.SetCaption(notes ? "Downloading lyrics to iPod (Notes)"
                                          : "Downloading lyrics to iPod (Contacts)");

            Run(m, notes);
            fullDisk.reset();

            // The failure's box is the only box: no notice of a new lyrics root comes before it.
            ASSERT_THAT(Titles(), ElementsAre("Orvane"));
            const auto& box = dialogs.Shown()[0];
            EXPECT_EQ(box.icon, MsgIcon::Critical);
            EXPECT_EQ(box.buttons, MsgButtons::OK);
            // rfind with position 0 tests for a prefix; an empty descriptionStart matches any
            // text.
            EXPECT_EQ(box.text.rfind(c.descriptionStart, 0), 0u) << box.text;
            if (c.description) {
                EXPECT_EQ(box.text, c.description(notes));
            }
            ASSERT_FALSE(box.text.empty());
            // The status line repeats the box text with at most one final period removed. For
            // example, box "Disk full: <path>" gives "Not stored: First by BandName; Disk full:
            // <path>."
            std::string reason = box.text;
            if (reason.back() == '.') {
                reason.pop_back();
            }
            EXPECT_EQ(m.syncStatus.Caption(), "Not stored: " + c.failingSong + "; " + reason + ".");
            for (const auto& title : c.written) {
                EXPECT_TRUE(std::filesystem::is_regular_file(File(notes, "BandName", title)));
            }
            // First exists exactly when something was written before the failure; in the full-disk
            // case nothing was.
            EXPECT_EQ(std::filesystem::exists(File(notes, "BandName", "First")),
                      !c.written.empty());
            // Second is queued after the failing song, so the stop comes before it in every case.
            EXPECT_FALSE(std::filesystem::exists(File(notes, "BandName", "Second")));
            // The failing song leaves the queue; what follows it stays, and each id keeps its "L"
            // location.
            EXPECT_EQ(m.SyncUrlList.Items(), c.leftQueued);
            std::vector<std::string> locations;
            for (const auto& id : c.leftQueued) {
                locations.push_back("L" + id);
            }
            EXPECT_EQ(m.songLocation2.Items(), locations);
            // The window must not be left busy after the failed run.
            EXPECT_FALSE(m.Busy());
        }
    }
}

TEST_F(BatchDeliveryTest, notAFolderInTheWay_noNoticeBoxAndStatusNameItIPodUnchanged) {
    namespace fs = std::filesystem;
    // Both makers put something that is not a folder at the given path; the FIFO one asserts that
    // mkfifo succeeded.
    const auto file = [](const fs::path& at) { testsupport::WriteBytes(at, "x"); };
    const auto fifo = [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); };
    struct Case {
        const char* name;
        bool artistFolder; // in the way: the first song's artist folder, else the lyrics root
        std::function<void(const fs::path&)> make;
        // what is the box's own wording for the thing in the way: a regular file is called "a
        // file", and anything else gets the general phrase.
        std::string what;
    };
    const std::vector<Case> cases = {
        {"a file at the lyrics root", false, file, "a file"},
        {"a FIFO at the lyrics root", false, fifo, "something that is not a folder"},
        {"a file at the artist's folder", true, file, "a file"},
    };
    for (const auto& c : cases) {
        for (const bool notes : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (notes ? ", Notes" : ", Contacts"));
            FormInstance<orvaneFrm>::Reset();
            dialogs.Clear();
            const fs::path root = notes ? NotesRoot() : ContactsRoot();
            // Both roots are removed, so nothing from the other target's earlier pass is left on
            // the iPod.
            fs::remove_all(NotesRoot());
            fs::remove_all(ContactsRoot());
            // below is the folder as the box spells it: backslashes, starting at the iPod's root.
            std::string below = notes ? "\\Notes\\Lyrics" : "\\Contacts\\lyrics";
            if (c.artistFolder) {
                fs::create_directories(root);
                // The lyrics root is a real folder here; only the artist folder BandName is a
                // file.
                c.make(root / "BandName");
                below += "\\BandName";
            } else {
                c.make(root);
            }
            // The snapshot is taken before the run, and the run must leave the whole iPod tree
            // exactly as it was: no folder or file made or removed.
            const auto before = testsupport::SnapshotOf(ipod);
            auto& m = Queue({"one", "thr"});

            Run(m, notes);

            // No notice that a lyrics folder will be made: the failure's box alone.
            ASSERT_THAT(Titles(), ElementsAre("Orvane"));
            const std::string text = c.what + " is in the way of the lyrics folder: " + below;
            EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
            EXPECT_EQ(dialogs.Shown()[0].text, text);
            EXPECT_EQ(m.syncStatus.Caption(), "Not stored: First by BandName; " + text + ".");
            EXPECT_EQ(testsupport::SnapshotOf(ipod), before);
            // First is dropped where the run stopped, and thr stays queued with its location.
            EXPECT_THAT(m.SyncUrlList.Items(), ElementsAre("thr"));
            EXPECT_THAT(m.songLocation2.Items(), ElementsAre("Lthr"));
        }
    }
}
