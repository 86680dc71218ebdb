// An iPod whose folders or files are links to a folder outside it (a hostile or damaged iPod),
// through every delivery: the single song to Notes and to Contacts, and the batch to Notes,
// Contacts and MP3 files. Nothing outside the iPod is created or changed; the single song shows
// the link's failure in its critical box, the MP3 batch names it in the song's status line and
// goes on with the next song. Each row runs along both walks (openat2 and name by name).
#include "SongPageFixture.h"

#include "mainwindow/IPodFolders.h"
#include "platform/fs/FileReplacement.h"
#include "support/ComponentWalk.h"
#include "support/FolderSnapshot.h"
#include "support/StandIn.h"
#include "tags/clsID3V230Reader.h"
#include "tags/frmTagger.h"
#include "tools/demoipod/Mp3File.h"

#include <memory>
#include <optional>

using namespace platform;
using mainwindow::orvaneFrm;

namespace {

enum class Delivery { SingleNotes, SingleContacts, BatchNotes, BatchContacts, BatchMP3 };

const char* DeliveryName(Delivery d) {
    switch (d) {
    case Delivery::SingleNotes:
        return "single song to Notes";
    case Delivery::SingleContacts:
        return "single song to Contacts";
    case Delivery::BatchNotes:
        return "batch to Notes";
    case Delivery::BatchContacts:
        return "batch to Contacts";
    case Delivery::BatchMP3:
        return "batch to MP3";
    }
    return "";
}

// One way the iPod is made hostile, and what each delivery then does.
struct Row {
    const char* name;
    // Entries of the iPod (below its folder) made links to entries of the outside folder.
    std::vector<std::pair<std::string, std::string>> links;
    std::string singleNotes;    // the link the single song to Notes reports; "" : note written
    std::string singleContacts; // the same for the card
    bool batchNotesStops;       // the batch to Notes writes no note
    bool batchContactsStops;    // the batch to Contacts writes no card
    std::string mp3;            // the link the first song's status line names; "" : stored
    std::string mp3Box;         // the link the MP3 batch's only box names (nothing stored)
};

class LinksOnIPodTest : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        SongPageTest::SetUp();
        site = std::make_unique<testsupport::StandIn>(testsupport::StandInSongData(
            temp / "songs", {{"one", "Band  Name", "First", "first lyric"},
                             {"two", "Other", "Second", "second lyric"}}));
        site->Configure();
        outside = temp / "outside";
    }
    void TearDown() override {
        FormInstance<tags::frmTagger>::Reset();
        SongPageTest::TearDown();
    }

    // A fresh iPod (database, Notes, Contacts, the first song's file in Music\F00, the second's
    // in Extra) and a fresh outside folder that holds what each link leads to, each file as the
    // delivery would write or rewrite it on the iPod; then the row's links.
    void Prepare(const Row& row) {
        std::filesystem::remove_all(ipod);
        std::filesystem::remove_all(outside);
        ipod = MakeIPodFolder("ipod");
        TaggedMp3(ipod / "iPod_Control" / "Music" / "F00" / "S1.mp3");
        TaggedMp3(ipod / "Extra" / "S2.mp3");

        TaggedMp3(outside / "Music" / "F00" / "S1.mp3");
        for (const char* folder : {"notes/Lyrics/Band", "notes/Lyrics/BandName",
                                   "contacts/lyrics/Band", "contacts/lyrics/BandName", "artist"}) {
            std::filesystem::create_directories(outside / folder);
        }
        for (const char* file :
             {"notes/Lyrics/Band/Song.txt", "notes/Lyrics/BandName/First.txt",
              "contacts/lyrics/Band/Song.vcf", "contacts/lyrics/BandName/First.vcf",
              "artist/Song.txt", "artist/First.txt", "artist/Song.vcf", "artist/First.vcf",
              "note.txt", "card.vcf", "iTunesDB", "copy"}) {
            testsupport::WriteBytes(outside / file, std::string("outside ") + file);
        }
        for (const auto& [entry, target] : row.links) {
            const auto at = ipod / entry;
            std::filesystem::create_directories(at.parent_path());
            std::filesystem::remove_all(at);
            std::filesystem::create_symlink(outside / target, at);
        }
        FormInstance<orvaneFrm>::Reset();
        FormInstance<tags::frmTagger>::Reset();
        dialogs.Clear();
        dialogs.SetOnShow(nullptr);
    }

    // True when a critical box shows the failure of the link at below.
    bool LinkBoxShown(const std::string& below) const {
        for (const auto& box : dialogs.Shown()) {
            if (box.icon == MsgIcon::Critical && box.text == "a link on the iPod: " + below) {
                return true;
            }
        }
        return false;
    }

    // True when a critical box shows the failure of a link, wherever it lies.
    bool AnyLinkBoxShown() const {
        for (const auto& box : dialogs.Shown()) {
            if (box.icon == MsgIcon::Critical && box.text.rfind("a link on the iPod: ", 0) == 0) {
                return true;
            }
        }
        return false;
    }

    // A regular file (not a link) at the entry of the iPod.
    bool WrittenOnIPod(const std::filesystem::path& entry) const {
        return std::filesystem::is_regular_file(std::filesystem::symlink_status(ipod / entry));
    }

    void Deliver(const Row& row, Delivery delivery) {
        auto& m = mainwindow::MainWindow();
        switch (delivery) {
        case Delivery::SingleNotes:
        case Delivery::SingleContacts: {
            const bool notes = delivery == Delivery::SingleNotes;
            m.artistName.SetText("Band");
            m.songName.SetText("Song");
            m.lyrics.SetText("Artist: Band\r\nTitle: Song\r\n\r\nla la\r\n\r\n");
            if (notes) {
                m.searchNotes_Click();
            } else {
                m.searchContacts_Click();
            }
            const std::string& link = notes ? row.singleNotes : row.singleContacts;
            const auto file = notes ? std::filesystem::path("Notes/Lyrics/Band/Song.txt")
                                    : std::filesystem::path("Contacts/lyrics/Band/Song.vcf");
            if (link.empty()) {
                EXPECT_TRUE(WrittenOnIPod(file));
                EXPECT_NE(m.downloadStatus.Caption().find("has been downloaded"),
                          std::string::npos);
            } else {
                EXPECT_TRUE(LinkBoxShown(link)) << "boxes: " << dialogs.Count();
                EXPECT_EQ(m.downloadStatus.Caption().find("has been downloaded"),
                          std::string::npos);
            }
            break;
        }
        case Delivery::BatchNotes:
        case Delivery::BatchContacts: {
            const bool notes = delivery == Delivery::BatchNotes;
            m.SyncUrlList.AddItem("one");
            m.songLocation2.AddItem("L1");
            m.syncStatus.SetCaption("before");
            try {
                if (notes) {
                    m.NotesCMD_Click();
                } else {
                    m.LyricsCmd_Click();
                }
            } catch (const std::exception&) {
                // A failure inside a round ends the batch; the batch search passes over it.
            }
            const bool stops = notes ? row.batchNotesStops : row.batchContactsStops;
            const std::string written = "Downloaded First by BandName to your iPod.";
            if (stops) {
                // The link's failure is shown in its box. A link met by the presence check
                // refuses the iPod before any song is taken; one met while a song is written
                // stops the run at that song, and the status line names both.
                EXPECT_TRUE(AnyLinkBoxShown()) << "boxes: " << dialogs.Count();
                if (m.SyncUrlList.ListCount() == 1) {
                    EXPECT_EQ(m.syncStatus.Caption(), "before");
                } else {
                    EXPECT_EQ(m.syncStatus.Caption().rfind(
                                  "Not stored: First by BandName; a link on the iPod: ", 0),
                              0u)
                        << m.syncStatus.Caption();
                }
            } else {
                EXPECT_EQ(m.syncStatus.Caption(), written);
                EXPECT_TRUE(WrittenOnIPod(notes ? "Notes/Lyrics/BandName/First.txt"
                                                : "Contacts/lyrics/BandName/First.vcf"));
            }
            break;
        }
        case Delivery::BatchMP3: {
            m.SyncUrlList.AddItem("one");
            m.songLocation2.AddItem("\\iPod_Control\\Music\\F00\\S1.mp3");
            m.SyncUrlList.AddItem("two");
            m.songLocation2.AddItem("\\Extra\\S2.mp3");
            // The status line when each tag text's box comes up: at the second, it reports the
            // first song.
            std::vector<std::string> statusAtTagText;
            dialogs.SetOnShow([&](const MessageBoxRequest& box) {
                if (box.icon == MsgIcon::None) {
                    statusAtTagText.push_back(m.syncStatus.Caption());
                }
            });
            m.writeID3_Click();
            const auto s1 = ipod / "iPod_Control" / "Music" / "F00" / "S1.mp3";
            const auto s2 = ipod / "Extra" / "S2.mp3";
            if (!row.mp3Box.empty()) {
                EXPECT_TRUE(LinkBoxShown(row.mp3Box));
                EXPECT_TRUE(statusAtTagText.empty());
                EXPECT_EQ(StoredLyric(s2), "");
                break;
            }
            ASSERT_EQ(statusAtTagText.size(), 2u);
            if (row.mp3.empty()) {
                EXPECT_EQ(statusAtTagText[1], "Downloaded First by BandName to your iPod.");
                EXPECT_NE(StoredLyric(s1).find("first lyric"), std::string::npos);
            } else {
                EXPECT_EQ(statusAtTagText[1],
                          "Not stored: First by BandName; a link on the iPod: " + row.mp3 + ".");
            }
            // The next song is still delivered.
            EXPECT_NE(StoredLyric(s2).find("second lyric"), std::string::npos);
            // The end line still says which song took no lyric.
            EXPECT_EQ(m.syncStatus.Caption(),
                      row.mp3.empty()
                          ? "Lyric Download Complete."
                          : "Lyric Download Complete. Not stored: 1 of 2 songs; the last: First "
                            "by BandName; a link on the iPod: " +
                                row.mp3 + ".");
            break;
        }
        }
    }

    std::filesystem::path outside; // the folder the iPod's links lead to
    std::unique_ptr<testsupport::StandIn> site;
};

} // namespace

TEST_F(LinksOnIPodTest, linkBelowTheIPod_everyDeliveryLeavesTheOutsideAsItWas) {
    const std::string copy(fs::kReplacementCopyName);
    const std::vector<Row> rows = {
        {"the Music folder",
         {{"iPod_Control/Music", "Music"}},
         "",
         "",
         false,
         false,
         "\\iPod_Control\\Music",
         ""},
        {"an Fxx folder",
         {{"iPod_Control/Music/F00", "Music/F00"}},
         "",
         "",
         false,
         false,
         "\\iPod_Control\\Music\\F00",
         ""},
        {"the MP3 file",
         {{"iPod_Control/Music/F00/S1.mp3", "Music/F00/S1.mp3"}},
         "",
         "",
         false,
         false,
         "\\iPod_Control\\Music\\F00\\S1.mp3",
         ""},
        {"notes", {{"Notes", "notes"}}, "\\Notes", "", true, false, "", ""},
        {"contacts", {{"Contacts", "contacts"}}, "", "\\Contacts", false, true, "", ""},
        {"the lyrics roots",
         {{"Notes/Lyrics", "notes/Lyrics"}, {"Contacts/lyrics", "contacts/lyrics"}},
         "\\Notes\\Lyrics",
         "\\Contacts\\lyrics",
         true,
         true,
         "",
         ""},
        {"an artist folder",
         {{"Notes/Lyrics/Band", "artist"},
          {"Notes/Lyrics/BandName", "artist"},
          {"Contacts/lyrics/Band", "artist"},
          {"Contacts/lyrics/BandName", "artist"}},
         "\\Notes\\Lyrics\\Band",
         "\\Contacts\\lyrics\\Band",
         true,
         true,
         "",
         ""},
        {"the note and card files",
         {{"Notes/Lyrics/Band/Song.txt", "note.txt"},
          {"Notes/Lyrics/BandName/First.txt", "note.txt"},
          {"Contacts/lyrics/Band/Song.vcf", "card.vcf"},
          {"Contacts/lyrics/BandName/First.vcf", "card.vcf"}},
         "\\Notes\\Lyrics\\Band\\Song.txt",
         "\\Contacts\\lyrics\\Band\\Song.vcf",
         true,
         true,
         "",
         ""},
        // The single song to Contacts never reads the database.
        {"the iTunesDB",
         {{"iPod_Control/iTunes/iTunesDB", "iTunesDB"}},
         "\\iPod_Control\\iTunes\\iTunesDB",
         "",
         true,
         true,
         "",
         "\\iPod_Control\\iTunes\\iTunesDB"},
        // A link at the copy's name is removed, never written through: every delivery works.
        {"the copy's name",
         {{"Notes/Lyrics/Band/" + copy, "copy"},
          {"Notes/Lyrics/BandName/" + copy, "copy"},
          {"Contacts/lyrics/Band/" + copy, "copy"},
          {"Contacts/lyrics/BandName/" + copy, "copy"},
          {"iPod_Control/Music/F00/" + copy, "copy"},
          {"Extra/" + copy, "copy"}},
         "",
         "",
         false,
         false,
         "",
         ""},
    };
    for (const bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "name by name" : "openat2 when it can");
        std::optional<testsupport::ScopedNameByNameWalk> walk;
        if (byName) {
            walk.emplace();
        }
        for (const auto& row : rows) {
            SCOPED_TRACE(row.name);
            for (const Delivery d :
                 {Delivery::SingleNotes, Delivery::SingleContacts, Delivery::BatchNotes,
                  Delivery::BatchContacts, Delivery::BatchMP3}) {
                SCOPED_TRACE(DeliveryName(d));
                Prepare(row);
                const auto before = testsupport::SnapshotOf(outside);
                Deliver(row, d);
                EXPECT_EQ(testsupport::SnapshotOf(outside), before);
            }
        }
    }
}

TEST_F(LinksOnIPodTest, driveFolderItselfALink_deliveriesWorkThroughIt) {
    Prepare(Row{});
    const auto mountPoint = temp / "mount";
    std::filesystem::create_directory_symlink(ipod, mountPoint);
    ClearDrives();
    MapDrive("c:", mountPoint);
    for (const Delivery d : {Delivery::SingleNotes, Delivery::SingleContacts, Delivery::BatchNotes,
                             Delivery::BatchContacts, Delivery::BatchMP3}) {
        SCOPED_TRACE(DeliveryName(d));
        FormInstance<orvaneFrm>::Reset();
        FormInstance<tags::frmTagger>::Reset();
        dialogs.Clear();
        dialogs.SetOnShow(nullptr);
        Deliver(Row{}, d);
    }
}
