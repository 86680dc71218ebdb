// The batch to MP3 files, headless on the virtual clock: the lyric of each queued song read
// back from its file's ID3v2.3 tag, the boxes of a pass, the songs that drop out, the status
// line for a song whose file took no lyric or whose location names no file on the iPod, the end
// line that counts the songs without lyric and those not stored, the line ends of the tag text,
// the same song in two batches, the empty queue, and a failure in the middle of a batch.
#include "RawLyricsService.h"
#include "SongPageFixture.h"

#include "mainwindow/IPodFolders.h"
#include "support/StandIn.h"
#include "tags/clsID3V230Reader.h"
#include "tags/frmTagger.h"
#include "tools/demoipod/Mp3File.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace platform;
using mainwindow::orvaneFrm;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

const std::string kDisclaimer = mainwindow::LyricsDisclaimer;

// The tag text of a one-line lyric of the stand-in service: the lyric as the reply's text gives
// it (followed by CR LF CR LF), then CR LF CR LF and the disclaimer.
std::string TagTextOf(const std::string& line) {
    return line + "\r\n\r\n\r\n\r\n" + kDisclaimer;
}

class BatchMP3Test : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        SongPageTest::SetUp();
        site = std::make_unique<testsupport::StandIn>(testsupport::StandInSongData(
            temp / "songs", {{"one", "Band  Name", "First", "first lyric"},
                             {"two", "Other", "Second", "second lyric"},
                             {"thr", "Other", "Third", "third lyric"}}));
        site->Configure();
        music = ipod / "iPod_Control" / "Music" / "F00";
        std::filesystem::create_directories(music);
    }
    void TearDown() override {
        FormInstance<tags::frmTagger>::Reset();
        SongPageTest::TearDown();
    }

    // A tagged MP3 file <name>.mp3 where Song(..., name) and Location(name) find it.
    std::filesystem::path Mp3(const std::string& name) const {
        const auto path = music / (name + ".mp3");
        TaggedMp3(path);
        return path;
    }
    // Queues lyrics ids beside the locations of their files, as a batch search leaves them.
    orvaneFrm& Queue(const std::vector<std::pair<std::string, std::string>>& idsAndFiles) {
        auto& m = mainwindow::MainWindow();
        for (const auto& [id, file] : idsAndFiles) {
            m.SyncUrlList.AddItem(id);
            m.songLocation2.AddItem(Location(file));
        }
        m.syncStatus.SetCaption("Downloading lyrics to iPod (MP3s)");
        return m;
    }
    // The texts of the boxes that show a tag text (plain boxes with the program's title).
    std::vector<std::string> TagTextBoxes() const {
        std::vector<std::string> texts;
        for (const auto& box : dialogs.Shown()) {
            if (box.title == "Orvane" && box.icon == MsgIcon::None) {
                texts.push_back(box.text);
            }
        }
        return texts;
    }

    std::filesystem::path music;
    std::unique_ptr<testsupport::StandIn> site;
};

} // namespace

TEST_F(BatchMP3Test, threeSongsSecondWithoutLyric_notFoundBoxOthersStoredInTheirOwnFiles) {
    const auto a = Mp3("A");
    const auto b = Mp3("B");
    const auto c = Mp3("C");
    const std::string bBefore = testsupport::ReadBytes(b);
    // The song list names the song the service has no lyric for.
    ListSongs({Song("Band  Name", "First", "A"), Song("Lost", "Unheard", "B"),
               Song("Other", "Third", "C")});
    dialogs.Clear();
    auto& m = Queue({{"one", "A"}, {"nope", "B"}, {"thr", "C"}});
    std::vector<std::string> statusAtBox;
    std::vector<bool> formShownAtBox;
    dialogs.SetOnShow([&](const MessageBoxRequest&) {
        statusAtBox.push_back(m.syncStatus.Caption());
        formShownAtBox.push_back(tags::TaggerWindowLoaded() && tags::TaggerWindow().Visible());
    });

    m.writeID3_Click();

    ASSERT_THAT(Titles(), ElementsAre("Orvane", "Song Not Found", "Orvane"));
    EXPECT_EQ(dialogs.Shown()[1].text,
              "I could not find the selected song on the lyrics webserver. Message 711919");
    EXPECT_EQ(dialogs.Shown()[1].icon, MsgIcon::Information);
    EXPECT_EQ(dialogs.Shown()[0].buttons, MsgButtons::OK);
    EXPECT_THAT(TagTextBoxes(), ElementsAre(TagTextOf("first lyric"), TagTextOf("third lyric")));
    EXPECT_EQ(StoredLyric(a), TagTextOf("first lyric"));
    EXPECT_EQ(StoredLyric(c), TagTextOf("third lyric"));
    EXPECT_EQ(testsupport::ReadBytes(b), bBefore);
    // Blank pairs go from the artist in the status line.
    EXPECT_THAT(statusAtBox, ElementsAre("Downloading lyrics to iPod (MP3s)",
                                         "Downloaded First by BandName to your iPod.",
                                         "Downloaded First by BandName to your iPod."));
    // The form comes up after the first tag text's box and stays up to the end.
    EXPECT_THAT(formShownAtBox, ElementsAre(false, true, true));
    EXPECT_EQ(m.syncStatus.Caption(),
              "Lyric Download Complete. No lyric found: 1 of 3 songs; the last: Unheard by Lost.");
    EXPECT_FALSE(tags::TaggerWindow().Visible());
    EXPECT_THAT(m.SyncUrlList.Items(), IsEmpty());
    EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
}

TEST_F(BatchMP3Test, rawLyricReplies_notFoundTextCountedWithoutBoxLoneLineEndsMadeCrLf) {
    const std::string notFound = "<response code=\"4\">NOT_FOUND</response>";
    testsupport::RawLyricsService service({
        {"nf", testsupport::RawLyricsService::LyricsReply("Odd", "Someone",
                                                          "before " + notFound + " after")},
        // LF alone between the first lines, CR LF, then a lone CR.
        {"le",
         testsupport::RawLyricsService::LyricsReply("Ends", "Lines", "one\ntwo\r\nthree\rfour")},
    });
    service.Configure();
    const auto a = Mp3("A");
    const auto b = Mp3("B");
    const std::string aBefore = testsupport::ReadBytes(a);
    auto& m = Queue({{"nf", "A"}, {"le", "B"}});

    m.writeID3_Click();

    const std::string expected =
        "one\r\ntwo\r\nthree\r\nfour\r\n\r\n\r\n\r\n" + kDisclaimer; // every line end CR LF
    ASSERT_THAT(TagTextBoxes(), ElementsAre(expected));
    EXPECT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(StoredLyric(b), expected);
    EXPECT_EQ(testsupport::ReadBytes(a), aBefore);
    EXPECT_EQ(m.syncStatus.Caption(),
              "Lyric Download Complete. No lyric found: 1 of 2 songs; the last: Odd by Someone.");
    EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
}

TEST_F(BatchMP3Test, songWhoseFileTakesNoLyric_statusSaysNotStoredAndWhy) {
    // A file outside the iPod that a location climbing out of it would name.
    const auto outside = temp / "outside.mp3";
    demoipod::WriteTaggedMp3(outside, 3, {"Mine", "Me", "Album", "1999", "Folk", 1});
    struct Case {
        const char* name;
        std::string file;                                       // the song's file below F00
        std::function<void(const std::filesystem::path&)> make; // writes it (null: no file)
        std::string location;                                   // "" : Location(file)
        std::string status;
        std::vector<std::string> extraTitles; // boxes after the tag text's
    };
    const auto aac = [](const std::filesystem::path& p) {
        testsupport::WriteBytes(p, std::string("\0\0\0\x20"
                                               "ftypM4A ",
                                               12) +
                                       std::string(64, '\0'));
    };
    const auto untagged = [](const std::filesystem::path& p) {
        testsupport::WriteBytes(p, demoipod::SilentFrames(3));
    };
    const auto tagged = [](const std::filesystem::path& p) {
        demoipod::WriteTaggedMp3(p, 3, {"Tag title", "Tag artist", "Album", "1999", "Folk", 4});
    };
    const std::string notStored = "Not stored: First by BandName; ";
    const std::vector<Case> cases = {
        {"an AAC file", "S.m4a", aac, "", notStored + "the file has no ID3v2.3 tag.", {}},
        {"an MP3 without tag",
         "S.mp3",
         untagged,
         "",
         notStored + "the file has no ID3v2.3 tag.",
         {}},
        {"capital extension",
         "S.MP3",
         tagged,
         "",
         notStored + "the file is not an MP3 file.",
         {"Could not download lyrics."}},
        {"no file", "S.mp3", nullptr, "", notStored + "the file is missing.", {}},
        {"a location out of the iPod",
         "S.mp3",
         tagged,
         "\\..\\outside.mp3",
         notStored + "its file lies outside the iPod.",
         {}},
        {"a tagged MP3", "S.mp3", tagged, "", "Downloaded First by BandName to your iPod.", {}},
    };
    const std::string outsideBefore = testsupport::ReadBytes(outside);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormInstance<orvaneFrm>::Reset();
        FormInstance<tags::frmTagger>::Reset();
        dialogs.Clear();
        std::filesystem::remove_all(music);
        std::filesystem::create_directories(music);
        const auto file = music / c.file;
        if (c.make) {
            c.make(file);
        }
        const std::string before = c.make ? testsupport::ReadBytes(file) : "";
        auto& m = mainwindow::MainWindow();
        m.SyncUrlList.AddItem("one");
        m.songLocation2.AddItem(c.location.empty() ? "\\iPod_Control\\Music\\F00\\" + c.file
                                                   : c.location);
        // A song checked while the batch runs: the batch's end step waits for it.
        m.syncListAddress.AddItem("Later&songtitle=Song");
        m.songLocation2.AddItem("later location");

        m.writeID3_Click();

        std::vector<std::string> titles = {"Orvane"};
        titles.insert(titles.end(), c.extraTitles.begin(), c.extraTitles.end());
        EXPECT_EQ(Titles(), titles);
        EXPECT_EQ(m.syncStatus.Caption(), c.status);
        EXPECT_THAT(m.SyncUrlList.Items(), IsEmpty());
        EXPECT_THAT(m.songLocation2.Items(), ElementsAre("later location"));
        if (c.status.rfind("Downloaded", 0) == 0) {
            EXPECT_EQ(StoredLyric(file), TagTextOf("first lyric"));
        } else if (c.make) {
            EXPECT_EQ(testsupport::ReadBytes(file), before);
        }
        // Refused as no MP3, the form hides itself; otherwise it stays up for the songs to come.
        EXPECT_EQ(tags::TaggerWindow().Visible(), c.extraTitles.empty());
    }
    EXPECT_EQ(testsupport::ReadBytes(outside), outsideBefore);
}

TEST_F(BatchMP3Test, locationWithNulByte_notStoredAsOutsideTheIPodNextSongDelivered) {
    using namespace std::string_literals;
    // What the locations would reach if cut at their NUL bytes: a file outside the iPod, a file
    // "AX" beside the songs, and the folder of the song files.
    const auto outside = temp / "outside.mp3";
    demoipod::WriteTaggedMp3(outside, 3, {"Mine", "Me", "Album", "1999", "Folk", 1});
    struct Case {
        const char* name;
        std::string location;
    };
    const std::vector<Case> cases = {
        {"a chain of \"..\" names each cut off by a NUL byte",
         "\\iPod_Control\\Music\\F00\\..\0x\\..\0x\\..\0x\\..\0x\\outside.mp3"s},
        {"a NUL byte before the extension", "\\iPod_Control\\Music\\F00\\AX\0.mp3"s},
        {"a NUL byte inside a folder name", "\\iPod_Control\\Music\\F00\0x\\A.mp3"s},
    };
    const auto ax = music / "AX";
    demoipod::WriteTaggedMp3(ax, 3, {"Tag title", "Tag artist", "Album", "1999", "Folk", 4});
    const auto a = Mp3("A");
    const std::string outsideBefore = testsupport::ReadBytes(outside);
    const std::string axBefore = testsupport::ReadBytes(ax);
    const std::string aBefore = testsupport::ReadBytes(a);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormInstance<orvaneFrm>::Reset();
        FormInstance<tags::frmTagger>::Reset();
        dialogs.Clear();
        const auto next = Mp3("C");
        auto& m = mainwindow::MainWindow();
        m.SyncUrlList.AddItem("one");
        m.songLocation2.AddItem(c.location);
        m.SyncUrlList.AddItem("thr");
        m.songLocation2.AddItem(Location("C"));
        // While the next song's box is open: the line of the first, and the path the tag form
        // was handed (none yet).
        std::vector<std::string> statusAtBox;
        std::vector<std::string> taggerPathAtBox;
        dialogs.SetOnShow([&](const MessageBoxRequest&) {
            statusAtBox.push_back(m.syncStatus.Caption());
            taggerPathAtBox.push_back(
                tags::TaggerWindowLoaded() ? tags::TaggerWindow().loadit.Text() : "");
        });

        m.writeID3_Click();
        dialogs.SetOnShow(nullptr);

        ASSERT_THAT(Titles(), ElementsAre("Orvane", "Orvane"));
        EXPECT_EQ(statusAtBox[1], "Not stored: First by BandName; its file lies outside the iPod.");
        EXPECT_EQ(taggerPathAtBox[1], "");
        EXPECT_EQ(StoredLyric(next), TagTextOf("third lyric"));
        EXPECT_EQ(tags::TaggerWindow().loadit.Text(), "c:" + Location("C"));
        EXPECT_EQ(m.syncStatus.Caption(),
                  "Lyric Download Complete. Not stored: 1 of 2 songs; the last: First by BandName; "
                  "its file lies outside the iPod.");
        EXPECT_THAT(m.SyncUrlList.Items(), IsEmpty());
        EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
    }
    EXPECT_EQ(testsupport::ReadBytes(outside), outsideBefore);
    EXPECT_EQ(testsupport::ReadBytes(ax), axBefore);
    EXPECT_EQ(testsupport::ReadBytes(a), aBefore);
}

TEST_F(BatchMP3Test, runWithSongsWithoutLyricOrNotStored_endLineCountsEachAndNamesTheLast) {
    struct Case {
        const char* name;
        std::vector<std::string> ids;      // the lyrics ids queued for A, B, C in turn
        std::vector<std::string> missing;  // of the files A, B, C: the ones not there
        std::vector<std::string> untagged; // the ones without an ID3v2.3 tag
        std::string end;
    };
    const std::string complete = "Lyric Download Complete.";
    // The service knows no lyric for "nope": its reply names no song, and with no song listed,
    // its file does.
    const std::string noLyric = complete + " No lyric found: ";
    const std::vector<Case> cases = {
        {"every song stored", {"one", "two", "thr"}, {}, {}, complete},
        {"the last not stored",
         {"one", "two", "thr"},
         {"C"},
         {},
         complete + " Not stored: 1 of 3 songs; the last: Third by Other; the file is missing."},
        {"only the first not stored",
         {"one", "two", "thr"},
         {"A"},
         {},
         complete + " Not stored: 1 of 3 songs; the last: First by BandName; the file is missing."},
        {"two not stored",
         {"one", "two", "thr"},
         {"B"},
         {"A"},
         complete + " Not stored: 2 of 3 songs; the last: Second by Other; the file is missing."},
        {"one of three without lyric",
         {"one", "nope", "thr"},
         {},
         {},
         noLyric + "1 of 3 songs; the last: " + Location("B") + "."},
        {"two without lyric",
         {"nope", "two", "nope"},
         {},
         {},
         noLyric + "2 of 3 songs; the last: " + Location("C") + "."},
        {"the only song, without lyric",
         {"nope"},
         {},
         {},
         noLyric + "1 of 1 song; the last: " + Location("A") + "."},
        {"without lyric and not stored",
         {"nope", "two", "thr"},
         {"C"},
         {},
         noLyric + "1 of 3 songs; the last: " + Location("A") +
             ". Not stored: 1 of 3 songs; the last: Third by Other; the file is missing."},
    };
    const std::vector<std::string> files = {"A", "B", "C"};
    const auto listed = [](const std::vector<std::string>& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormInstance<orvaneFrm>::Reset();
        dialogs.Clear();
        std::filesystem::remove_all(music);
        std::filesystem::create_directories(music);
        std::vector<std::pair<std::string, std::string>> queue;
        for (std::size_t k = 0; k < c.ids.size(); ++k) {
            const std::string& name = files[k];
            if (listed(c.untagged, name)) {
                testsupport::WriteBytes(music / (name + ".mp3"), demoipod::SilentFrames(3));
            } else if (!listed(c.missing, name)) {
                Mp3(name);
            }
            queue.emplace_back(c.ids[k], name);
        }
        auto& m = Queue(queue);
        m.writeID3_Click();
        EXPECT_EQ(m.syncStatus.Caption(), c.end);
        EXPECT_FALSE(tags::TaggerWindow().Visible());
        for (std::size_t k = 0; k < c.ids.size(); ++k) {
            const std::string& name = files[k];
            if (listed(c.missing, name) || listed(c.untagged, name)) {
                continue;
            }
            // A song without lyric leaves its file as it was.
            EXPECT_EQ(StoredLyric(music / (name + ".mp3")).empty(), c.ids[k] == "nope") << name;
        }
    }
}

TEST_F(BatchMP3Test, sameSongInTwoBatches_fileHandedOverAndWrittenAgain) {
    auto& m = ListSongs({Song("Other", "Third", "THR")});
    settings::SettingsWindow().saveLyricsTo.SetText("MP3");
    const auto file = Mp3("THR");
    for (const int batch : {1, 2}) {
        SCOPED_TRACE(batch);
        // The file as it was before any batch: no lyric.
        Mp3("THR");
        ASSERT_EQ(StoredLyric(file), "");
        dialogs.Clear();
        m.ipodSongs.UserToggleCheck(0);
        m.iPodMiniBoxSyncList_Click();
        EXPECT_THAT(Titles(), ElementsAre("Syncing Begining", "Orvane"));
        EXPECT_EQ(StoredLyric(file), TagTextOf("third lyric"));
        EXPECT_EQ(tags::TaggerWindow().loadit.Text(), "c:" + Location("THR"));
        EXPECT_EQ(m.syncStatus.Caption(), "Lyric Download Complete.");
        EXPECT_FALSE(tags::TaggerWindow().Visible());
        EXPECT_THAT(m.SyncUrlList.Items(), IsEmpty());
        EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
    }
}

// Checked in the song list and synced as a user does: a song the service's search has no hit for
// got no lyric either, and the end line counts it among the songs checked.
TEST_F(BatchMP3Test, checkedSongWithoutHit_endLineCountsItByItsRow) {
    Mp3("F1");
    Mp3("T3");
    auto& m = ListSongs({Song("Band  Name", "First", "F1"), Song("Nobody", "Unknown Song", "U2"),
                         Song("Other", "Third", "T3")});
    settings::SettingsWindow().saveLyricsTo.SetText("MP3");
    dialogs.Clear();
    for (int row = 0; row < 3; ++row) {
        m.ipodSongs.UserToggleCheck(row);
    }
    m.iPodMiniBoxSyncList_Click();
    EXPECT_EQ(m.syncStatus.Caption(), "Lyric Download Complete. No lyric found: 1 of 3 songs; "
                                      "the last: Unknown Song by Nobody.");
    EXPECT_EQ(StoredLyric(music / "F1.mp3"), TagTextOf("first lyric"));
    EXPECT_EQ(StoredLyric(music / "T3.mp3"), TagTextOf("third lyric"));
    // The next run counts afresh.
    for (const int row : {0, 2}) {
        m.ipodSongs.UserToggleCheck(row);
    }
    m.iPodMiniBoxSyncList_Click();
    EXPECT_EQ(m.syncStatus.Caption(), "Lyric Download Complete.");
}

TEST_F(BatchMP3Test, everySongWithoutHit_unableToObtainBoxStatusKeepsTheBatchLine) {
    auto& m = ListSongs({Song("Nobody", "Unknown Song", "U1"), Song("Noone", "Unknown", "U2")});
    settings::SettingsWindow().saveLyricsTo.SetText("MP3");
    dialogs.Clear();
    m.ipodSongs.UserToggleCheck(0);
    m.ipodSongs.UserToggleCheck(1);
    m.iPodMiniBoxSyncList_Click();
    ASSERT_THAT(Titles(), ElementsAre("Syncing Begining", "Unable to obtain lyrics"));
    EXPECT_EQ(dialogs.Shown()[1].icon, MsgIcon::Critical);
    EXPECT_EQ(dialogs.Shown()[1].text,
              "Sorry, but I could not one or all of the lyrics you are trying to download. "
              "Either there is a specific problem with these lyrics or there is a problem with "
              "the lyrics server. Please try again later. Message code a89398");
    EXPECT_EQ(m.syncStatus.Caption(), "Downloading lyrics to iPod (MP3s)");
    EXPECT_FALSE(tags::TaggerWindowLoaded());
    EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
}

TEST_F(BatchMP3Test, emptyQueueOrNoIPod_oneBoxQueueAndSelectionKeepTheirPairs) {
    struct Case {
        const char* name;
        bool iPodThere;
        std::vector<std::string> queue;     // SyncUrlList before
        std::vector<std::string> locations; // songLocation2 before
        bool selection;                     // one song checked (its location last)
        std::string title;
        std::vector<std::string> locationsAfter;
    };
    const std::vector<Case> cases = {
        {"stray location", true, {}, {"stray"}, false, "Unable to obtain lyrics", {}},
        {"checked song", true, {}, {"checked"}, true, "Unable to obtain lyrics", {"checked"}},
        {"no iPod", false, {"one"}, {"L1"}, false, "No iPod found", {"L1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormInstance<orvaneFrm>::Reset();
        dialogs.Clear();
        const auto db = ipod / "iPod_Control" / "iTunes" / "iTunesDB";
        if (c.iPodThere) {
            testsupport::WriteBytes(db, "");
        } else {
            std::filesystem::remove(db);
        }
        auto& m = mainwindow::MainWindow();
        for (const auto& id : c.queue) {
            m.SyncUrlList.AddItem(id);
        }
        for (const auto& l : c.locations) {
            m.songLocation2.AddItem(l);
        }
        if (c.selection) {
            m.syncListAddress.AddItem("Artist&songtitle=Title");
        }
        m.syncStatus.SetCaption("before");
        m.writeID3_Click();
        ASSERT_THAT(Titles(), ElementsAre(c.title));
        EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
        if (!c.iPodThere) {
            EXPECT_NE(dialogs.Shown()[0].text.find("34991b"), std::string::npos);
        }
        EXPECT_EQ(m.SyncUrlList.Items(), c.queue);
        EXPECT_EQ(m.songLocation2.Items(), c.locationsAfter);
        EXPECT_EQ(m.syncStatus.Caption(), "before");
        EXPECT_FALSE(tags::TaggerWindowLoaded());
    }
}

TEST_F(BatchMP3Test, failureInAPass_batchEndsSongInHandDropsRestStayPaired) {
    const auto a = Mp3("A");
    const auto b = Mp3("B");
    const auto c = Mp3("C");
    auto& m = Queue({{"one", "A"}, {"two", "B"}, {"thr", "C"}});
    int shown = 0;
    dialogs.SetOnShow([&](const MessageBoxRequest&) {
        if (++shown == 2) {
            throw std::runtime_error("the box cannot be shown");
        }
    });
    EXPECT_THROW(m.writeID3_Click(), std::runtime_error);
    EXPECT_EQ(StoredLyric(a), TagTextOf("first lyric"));
    EXPECT_EQ(StoredLyric(b), "");
    EXPECT_EQ(m.syncStatus.Caption(), "Downloaded First by BandName to your iPod.");
    EXPECT_THAT(m.SyncUrlList.Items(), ElementsAre("thr"));
    EXPECT_THAT(m.songLocation2.Items(), ElementsAre(Location("C")));
    EXPECT_TRUE(tags::TaggerWindow().Visible());
    EXPECT_FALSE(m.Busy());

    // The next batch delivers the song left queued into its own file.
    dialogs.SetOnShow(nullptr);
    m.writeID3_Click();
    EXPECT_EQ(StoredLyric(c), TagTextOf("third lyric"));
    EXPECT_EQ(StoredLyric(b), "");
    EXPECT_EQ(m.syncStatus.Caption(), "Lyric Download Complete.");
}
