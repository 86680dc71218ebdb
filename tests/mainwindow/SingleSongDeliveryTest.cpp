/*
 * Checks where the main window puts the lyric it shows when a note, card or iPod button is
 * clicked, and what the user is told. Each test builds a fresh iPod folder mapped as drive c: with
 * IPod, fills the lyrics view with View, clicks, and then compares the titles of the boxes shown,
 * the files on the iPod and the status caption. Tests that loop over cases clear the dialogs and
 * reset the main window themselves, so each case starts with no box shown.
 */
#include "mainwindow/orvaneFrm.h"

#include "settings/settings.h"
#include "support/FolderSnapshot.h"
#include "support/FormsTest.h"

#include "platform/config/Config.h"

#include <sys/stat.h>

#include <functional>

using namespace platform;
using mainwindow::orvaneFrm;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

class SingleSongDeliveryTest : public testsupport::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // Both services get port 1 on the loopback address, so no test here reaches a real
        // service.
        Config::Instance().Set("MakerSiteAddress", "http://127.0.0.1:1");
        Config::Instance().Set("LyricsServiceAddress", "http://127.0.0.1:1");
    }
    void TearDown() override {
        // The forms are reset before the base tear-down, so the next test builds a new main window
        // and settings window rather than reusing ones holding this test's texts.
        FormInstance<orvaneFrm>::Reset();
        FormInstance<settings::settings>::Reset();
        FormsTest::TearDown();
    }
    // An iPod with the chosen parts, mapped as c: (the drive list's drive at first start).
    std::filesystem::path IPod(bool database, bool notes, bool contacts) {
        // remove_all comes first: tests that call IPod once per case get an empty iPod each time,
        // not one holding the last case's files.
        const auto root = temp / "ipod";
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        if (database) {
            WriteBytes(root / "iPod_Control" / "iTunes" / "iTunesDB", "");
        }
        if (notes) {
            std::filesystem::create_directories(root / "Notes");
        }
        if (contacts) {
            std::filesystem::create_directories(root / "Contacts");
        }
        ClearDrives();
        MapDrive("c:", root);
        return root;
    }
    // A lyrics view as the search shows it.
    orvaneFrm& View() {
        auto& m = mainwindow::MainWindow();
        m.artistName.SetText("Band");
        m.songName.SetText("Song");
        m.lyrics.SetText("Artist: Band\r\nTitle: Song\r\n\r\nla la\r\n\r\n");
        return m;
    }
    std::vector<std::string> Titles() {
        std::vector<std::string> t;
        for (const auto& b : dialogs.Shown()) {
            t.push_back(b.title);
        }
        return t;
    }
};

// One row of the routing table: target and usesame are typed into the settings window's
// saveLyricsTo and usesame boxes, notes and contacts say which folders the iPod has, boxes lists
// the expected box titles in order, and written names the file expected afterwards.
struct Route {
    const char* target;
    const char* usesame;
    bool notes;
    bool contacts;
    std::vector<std::string> boxes;
    const char* written; // "note", "card" or ""
};

} // namespace

TEST_F(SingleSongDeliveryTest, routing_table) {
    const std::string mp3 = "Cant download to MP3 files";
    // With MP3 as the target the table expects the MP3 box first and then the note or card route.
    // With usesame "Yes" and only Contacts present, a card is written, and with neither folder the
    // second box is "iPod not detected". An unknown target such as Elsewhere writes the note, and
    // an empty or unknown usesame shows no box and writes nothing.
    const std::vector<Route> routes = {
        {"MP3", "No", true, true, {mp3, "Orvane"}, "note"},
        {"MP3", "Yes", false, true, {mp3, "Orvane"}, "card"},
        {"MP3", "No", false, false, {mp3, "iPod not detected"}, ""},
        {"Contacts", "Yes", true, true, {"Orvane"}, "card"},
        {"Contacts", "No", true, true, {"Orvane"}, "note"},
        {"Notes", "Yes", true, true, {"Orvane"}, "note"},
        {"Notes", "No", true, true, {"Orvane"}, "note"},
        {"Elsewhere", "No", true, true, {"Orvane"}, "note"},
        {"Notes", "", true, true, {}, ""},
        {"Contacts", "Maybe", true, true, {}, ""},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(std::string(r.target) + "/" + r.usesame);
        const auto root = IPod(true, r.notes, r.contacts);
        // Clears the last row's boxes and resets the main window; the settings window is kept, and
        // only its two texts are set again.
        dialogs.Clear();
        FormInstance<orvaneFrm>::Reset();
        auto& m = View();
        auto& s = settings::SettingsWindow();
        s.saveLyricsTo.SetText(r.target);
        s.usesame.SetText(r.usesame);
        m.iPodMiniBox.Click();
        EXPECT_EQ(Titles(), r.boxes);
        const bool note = std::filesystem::exists(root / "Notes" / "Lyrics" / "Band" / "Song.txt");
        const bool card =
            std::filesystem::exists(root / "Contacts" / "lyrics" / "Band" / "Song.vcf");
        EXPECT_EQ(note, std::string(r.written) == "note");
        EXPECT_EQ(card, std::string(r.written) == "card");
    }
}

TEST_F(SingleSongDeliveryTest, notesFolderMissing_fallsBackToContacts) {
    const auto root = IPod(true, false, true);
    auto& m = View();
    m.searchNotes_Click();
    // With no Notes folder the click first shows the critical "Notes folder not found" box, then a
    // box about the Contacts section, and writes the card.
    ASSERT_EQ(Titles(), (std::vector<std::string>{"Notes folder not found", "Orvane"}));
    EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
    EXPECT_NE(dialogs.Shown()[1].text.find("Contacts section"), std::string::npos);
    EXPECT_EQ(dialogs.Shown()[1].text.substr(dialogs.Shown()[1].text.size() - 5), "82983");
    EXPECT_TRUE(std::filesystem::exists(root / "Contacts" / "lyrics" / "Band" / "Song.vcf"));
    EXPECT_EQ(m.downloadStatus.Caption(),
              "Song by Band has been downloaded to your iPod's Contacts folder.");
}

TEST_F(SingleSongDeliveryTest, neitherFolder_notesFolderNotFoundThenNoIPod) {
    // Unlike noIPodAtAll below, the database file is present here, so the Notes box comes first
    // and "No iPod found" second.
    const auto root = IPod(true, false, false);
    View().searchNotes_Click();
    ASSERT_EQ(Titles(), (std::vector<std::string>{"Notes folder not found", "No iPod found"}));
    EXPECT_EQ(dialogs.Shown()[1].text.substr(dialogs.Shown()[1].text.size() - 18),
              "Message code: 3839");
}

TEST_F(SingleSongDeliveryTest, noIPodAtAll_notesSaysNoIPodWithItsCode) {
    IPod(false, false, false);
    View().searchNotes_Click();
    ASSERT_EQ(Titles(), (std::vector<std::string>{"No iPod found"}));
    EXPECT_EQ(dialogs.Shown()[0].text.substr(dialogs.Shown()[0].text.size() - 9), "349rta91b");
}

TEST_F(SingleSongDeliveryTest, contactsWithoutDatabase_writesCardAllTheSame) {
    const auto root = IPod(false, false, true);
    View().searchContacts_Click();
    EXPECT_TRUE(std::filesystem::exists(root / "Contacts" / "lyrics" / "Band" / "Song.vcf"));
}

TEST_F(SingleSongDeliveryTest, note_repeatsHeaderLinesAndStatusSaysNotes) {
    const auto root = IPod(true, true, true);
    auto& m = View();
    m.artistName.SetText("Big  Band");
    m.searchNotes_Click();
    // The note click strips the spaces from the artist box, turning "Big  Band" into "BigBand",
    // and that name is used for the folder, the note's header lines and the status line. The
    // view's own text, still naming Band, is copied unchanged between the header and the closing
    // notice.
    EXPECT_EQ(m.artistName.Text(), "BigBand");
    EXPECT_EQ(ReadBytes(root / "Notes" / "Lyrics" / "BigBand" / "Song.txt"),
              "<title>Song</title>\r\nArtist: BigBand\r\nTitle: Song\r\n\r\n"
              "Artist: Band\r\nTitle: Song\r\n\r\nla la\r\n\r\n\r\n"
              "Lyrics downloaded from the web using Orvane. Lyrics are copyright of their authors "
              "unless otherwise expressed. Orvane simply acts as a search engine and is not "
              "responsible for the content in these lyrics.\r\n");
    EXPECT_EQ(m.downloadStatus.Caption(),
              "Song by BigBand has been downloaded to your iPod's Notes folder.");
}

TEST_F(SingleSongDeliveryTest, emptyView_notesWritesDotTxt_contactsRefuses) {
    const auto root = IPod(true, true, true);
    auto& m = mainwindow::MainWindow();
    m.searchNotes_Click();
    // With an empty artist and title the note is named ".txt" and sits directly in Notes/Lyrics,
    // and the status line keeps the empty names.
    EXPECT_TRUE(std::filesystem::exists(root / "Notes" / "Lyrics" / ".txt"));
    EXPECT_EQ(m.downloadStatus.Caption(), " by  has been downloaded to your iPod's Notes folder.");
    dialogs.Clear();
    m.searchContacts_Click();
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Orvane", "Lyrics not available"}));
}

TEST_F(SingleSongDeliveryTest, unwritableIPod_criticalBoxWithDescriptionAndNoPartialFile) {
    const auto root = IPod(true, true, true);
    std::filesystem::create_directories(root / "Notes" / "Lyrics");
    WriteBytes(root / "Notes" / "Lyrics" / "Band", "a file where the artist folder goes");
    auto& m = View();
    m.searchNotes_Click();
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(dialogs.Shown()[0].title, "Orvane");
    EXPECT_FALSE(dialogs.Shown()[0].text.empty());
    EXPECT_EQ(ReadBytes(root / "Notes" / "Lyrics" / "Band"), "a file where the artist folder goes");
    // Counts the regular files under Notes: the blocking file must be the only one, so no
    // half-written note is left.
    std::size_t files = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root / "Notes")) {
        files += e.is_regular_file() ? 1u : 0u;
    }
    EXPECT_EQ(files, 1u);
}

TEST_F(SingleSongDeliveryTest, hostileArtist_staysInsideLyricsRoot) {
    const auto root = IPod(true, true, true);
    // Artist names using both kinds of separator and parent steps, each paired with a title that
    // climbs two levels.
    for (const std::string artist : {"..\\..\\x", "/etc", "../../x", ".."}) {
        SCOPED_TRACE(artist);
        auto& m = View();
        m.artistName.SetText(artist);
        m.songName.SetText("../../escape");
        m.searchNotes_Click();
    }
    // Every .txt file under the whole temporary folder is checked, so a note written beside the
    // iPod folder is caught as well as one inside it; a path relative to the lyrics root that
    // starts with ".." lies outside that root.
    for (const auto& e : std::filesystem::recursive_directory_iterator(temp.Path())) {
        if (e.is_regular_file() && e.path().extension() == ".txt") {
            const auto rel = std::filesystem::relative(e.path(), root / "Notes" / "Lyrics");
            EXPECT_NE(*rel.begin(), "..") << e.path();
        }
    }
}

TEST_F(SingleSongDeliveryTest, notAFolderInTheWay_boxNamesItNoNoticeIPodUnchanged) {
    namespace fs = std::filesystem;
    const std::string inTheWay = " is in the way of the lyrics folder: ";
    // ASSERT_EQ inside the lambda returns only from the lambda, so a failed mkfifo is reported but
    // the case goes on.
    const auto fifo = [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); };
    struct Case {
        const char* name;
        bool notes; // the note, else the card
        std::function<void(const fs::path& root)> place;
        std::string text;
    };
    // Each expected text names the kind of entry in the way and its path below the drive, written
    // with backslashes.
    const std::vector<Case> cases = {
        {"a file at Notes/Lyrics", true,
         [](const fs::path& root) { WriteBytes(root / "Notes" / "Lyrics", "x"); },
         "a file" + inTheWay + "\\Notes\\Lyrics"},
        {"a FIFO at Notes/Lyrics", true,
         [&](const fs::path& root) { fifo(root / "Notes" / "Lyrics"); },
         "something that is not a folder" + inTheWay + "\\Notes\\Lyrics"},
        {"a file at the artist's folder", true,
         [](const fs::path& root) {
             fs::create_directories(root / "Notes" / "Lyrics");
             WriteBytes(root / "Notes" / "Lyrics" / "Band", "x");
         },
         "a file" + inTheWay + "\\Notes\\Lyrics\\Band"},
        {"a FIFO at the Contacts root", false,
         [&](const fs::path& root) { fifo(root / "Contacts" / "lyrics"); },
         "something that is not a folder" + inTheWay + "\\Contacts\\lyrics"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto root = IPod(true, true, true);
        c.place(root);
        // The snapshot is taken after the obstacle is placed, so the comparison below shows that
        // the click itself changed nothing.
        const auto before = testsupport::SnapshotOf(root);
        dialogs.Clear();
        FormInstance<orvaneFrm>::Reset();
        auto& m = View();
        if (c.notes) {
            m.searchNotes_Click();
        } else {
            m.searchContacts_Click();
        }
        // No notice that a lyrics folder will be made: the failure's box alone.
        ASSERT_EQ(Titles(), (std::vector<std::string>{"Orvane"}));
        EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
        EXPECT_EQ(dialogs.Shown()[0].text, c.text);
        EXPECT_EQ(m.downloadStatus.Caption(), "");
        EXPECT_EQ(testsupport::SnapshotOf(root), before);
    }
}
