// The song page while a batch to MP3 files runs: the tag form lets the loop run while it copies
// a song file, so the user's checks, unchecks and "Sync Again?" land in the middle of a batch.
// Whatever they do, each queued song's lyric goes into its own file and a file of a song that
// was not in the batch stays as it was.
#include "SongPageFixture.h"

#include "mainwindow/IPodFolders.h"
#include "platform/forms/EventLoop.h"
#include "support/StandIn.h"
#include "tags/clsID3V230Reader.h"
#include "tags/frmTagger.h"
#include "tools/demoipod/Mp3File.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <memory>

using namespace platform;
using mainwindow::orvaneFrm;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Frames of a song file: more than one block of the file copy (2 MiB), so the loop turns
// between the blocks of every hand-over.
constexpr int kFramesOverOneCopyBlock = 5200;

class SongListDuringBatchTest : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        SongPageTest::SetUp();
        site = std::make_unique<testsupport::StandIn>(testsupport::StandInSongData(
            temp / "songs", {{"a1", "Alpha", "Anthem", "lyric of A"},
                             {"b1", "Bravo", "Ballad", "lyric of B"},
                             {"c1", "Charlie", "Carol", "lyric of C"},
                             {"s1", "Sierra", "Serenade", "lyric of S"},
                             {"d1", "Delta", "Dirge", "lyric of D"}}));
        site->Configure();
        settings::SettingsWindow().saveLyricsTo.SetText("MP3");
        music = ipod / "iPod_Control" / "Music" / "F00";
        std::filesystem::create_directories(music);
        turnHook = Loop().AddPoller([this] { OnLoopTurn(); });
    }
    void TearDown() override {
        Loop().RemovePoller(turnHook);
        FormInstance<tags::frmTagger>::Reset();
        SongPageTest::TearDown();
    }

    // Lists the songs, each with a tagged file <name>.mp3 of its own; returns the window.
    orvaneFrm& ListWithFiles(const std::vector<demoipod::DbSong>& songs) {
        for (const auto& s : songs) {
            const auto name = s.location.substr(s.location.rfind(':') + 1);
            demoipod::WriteTaggedMp3(music / name, kFramesOverOneCopyBlock,
                                     {"Tag title", "Tag artist", "Album", "1999", "Folk", 4});
        }
        return ListSongs(songs);
    }
    // Runs action once, on a turn of the loop while the tag form works on the file of name
    // (handed over, its song not yet reported in the status line).
    void DuringHandOver(const std::string& name, const std::string& songLine,
                        std::function<void()> action) {
        actions[name] = {songLine, std::move(action), false};
    }
    void OnLoopTurn() {
        if (!tags::TaggerWindowLoaded() || !platform::FormInstance<orvaneFrm>::Exists()) {
            return;
        }
        const std::string path = tags::TaggerWindow().loadit.Text();
        for (auto& [name, a] : actions) {
            if (!a.done && path == "c:" + Location(name) &&
                mainwindow::MainWindow().syncStatus.Caption().find(a.songLine) ==
                    std::string::npos) {
                a.done = true;
                a.action();
            }
        }
    }
    void ExpectEveryActionRan() const {
        for (const auto& [name, a] : actions) {
            EXPECT_TRUE(a.done) << "nothing ran while " << name << " was handed over";
        }
    }
    std::string StoredLyric(const std::string& name) const {
        tags::clsID3V230Reader reader;
        reader.ReadID3V230Tag((music / (name + ".mp3")).string());
        return reader.lyrics();
    }
    // The tag text of a one-line lyric of the stand-in service.
    static std::string TagTextOf(const std::string& line) {
        return line + "\r\n\r\n\r\n\r\n" + mainwindow::LyricsDisclaimer;
    }
    std::string FileBytes(const std::string& name) const {
        return testsupport::ReadBytes(music / (name + ".mp3"));
    }
    // Checks the rows of the given songs and starts the batch.
    void Sync(orvaneFrm& m, const std::vector<int>& rows) {
        for (const int row : rows) {
            m.ipodSongs.UserToggleCheck(row);
        }
        m.iPodMiniBoxSyncList_Click();
    }

    struct Action {
        std::string songLine; // the song as the status line names it once it is handed over
        std::function<void()> action;
        bool done = false;
    };
    std::map<std::string, Action> actions;
    std::filesystem::path music;
    std::unique_ptr<testsupport::StandIn> site;
    int turnHook = 0;
};

} // namespace

TEST_F(SongListDuringBatchTest, checkDuringFirstHandOverUncheckDuringSecond_eachLyricInItsOwnFile) {
    auto& m = ListWithFiles({Song("Alpha", "Anthem", "A"), Song("Bravo", "Ballad", "B"),
                             Song("Charlie", "Carol", "C"), Song("Sierra", "Serenade", "S")});
    const std::string sBefore = FileBytes("S");
    DuringHandOver("A", "Anthem by Alpha", [&] { m.ipodSongs.UserToggleCheck(3); });
    DuringHandOver("B", "Ballad by Bravo", [&] { m.ipodSongs.UserToggleCheck(3); });

    Sync(m, {0, 1, 2});

    ExpectEveryActionRan();
    EXPECT_EQ(StoredLyric("A"), TagTextOf("lyric of A"));
    EXPECT_EQ(StoredLyric("B"), TagTextOf("lyric of B"));
    EXPECT_EQ(StoredLyric("C"), TagTextOf("lyric of C"));
    EXPECT_EQ(FileBytes("S"), sBefore);
    EXPECT_EQ(m.syncStatus.Caption(), "Lyric Download Complete.");
    EXPECT_THAT(m.SyncUrlList.Items(), IsEmpty());
    EXPECT_THAT(m.syncListAddress.Items(), IsEmpty());
    EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
}

TEST_F(SongListDuringBatchTest, checkAgainDuringHandOver_songStaysSelectedForNextBatch) {
    auto& m = ListWithFiles({Song("Alpha", "Anthem", "A"), Song("Bravo", "Ballad", "B"),
                             Song("Charlie", "Carol", "C"), Song("Sierra", "Serenade", "S")});
    DuringHandOver("B", "Ballad by Bravo", [&] { m.ipodSongs.UserToggleCheck(3); });

    Sync(m, {0, 1, 2});

    ExpectEveryActionRan();
    EXPECT_EQ(StoredLyric("C"), TagTextOf("lyric of C"));
    EXPECT_EQ(StoredLyric("S"), "");
    // The selection waits behind the batch; the end line waits for it.
    EXPECT_THAT(m.syncListAddress.Items(), ElementsAre("Sierra&songtitle=Serenade"));
    EXPECT_THAT(m.songLocation2.Items(), ElementsAre(Location("S")));

    dialogs.Clear();
    m.iPodMiniBoxSyncList_Click();
    EXPECT_EQ(StoredLyric("S"), TagTextOf("lyric of S"));
    EXPECT_EQ(m.syncStatus.Caption(), "Lyric Download Complete.");
    EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
}

TEST_F(SongListDuringBatchTest, twoRowsOfOneSongCheckedDuringHandOver_queuedSongsKeepTheirFiles) {
    auto& m = ListWithFiles({Song("Alpha", "Anthem", "A"), Song("Bravo", "Ballad", "B"),
                             Song("Charlie", "Carol", "C"), Song("Delta", "Dirge", "D1"),
                             Song("Delta", "Dirge", "D2")});
    const std::string d1Before = FileBytes("D1");
    const std::string d2Before = FileBytes("D2");
    // The second row of the same song takes the first one's selection away again.
    DuringHandOver("A", "Anthem by Alpha", [&] { m.ipodSongs.UserToggleCheck(3); });
    DuringHandOver("B", "Ballad by Bravo", [&] { m.ipodSongs.UserToggleCheck(4); });

    Sync(m, {0, 1, 2});

    ExpectEveryActionRan();
    EXPECT_EQ(StoredLyric("A"), TagTextOf("lyric of A"));
    EXPECT_EQ(StoredLyric("B"), TagTextOf("lyric of B"));
    EXPECT_EQ(StoredLyric("C"), TagTextOf("lyric of C"));
    EXPECT_EQ(FileBytes("D1"), d1Before);
    EXPECT_EQ(FileBytes("D2"), d2Before);
    EXPECT_TRUE(m.ipodSongs.Item(3).checked && m.ipodSongs.Item(4).checked);
    EXPECT_THAT(m.syncListAddress.Items(), IsEmpty());
    EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
    EXPECT_EQ(m.syncStatus.Caption(), "Lyric Download Complete.");
}

TEST_F(SongListDuringBatchTest, syncAgainYesDuringBatch_queuedSongsDeliveredSelectionCleared) {
    auto& m = ListWithFiles({Song("Alpha", "Anthem", "A"), Song("Bravo", "Ballad", "B"),
                             Song("Charlie", "Carol", "C"), Song("Sierra", "Serenade", "S")});
    const std::string sBefore = FileBytes("S");
    DuringHandOver("A", "Anthem by Alpha", [&] { m.ipodSongs.UserToggleCheck(3); });
    DuringHandOver("B", "Ballad by Bravo", [&] {
        dialogs.Then(MsgResult::Yes);
        m.songsPic_Click();
    });

    Sync(m, {0, 1, 2});

    ExpectEveryActionRan();
    EXPECT_EQ(dialogs.CountTitled("Sync Again?"), 1u);
    EXPECT_EQ(StoredLyric("A"), TagTextOf("lyric of A"));
    EXPECT_EQ(StoredLyric("B"), TagTextOf("lyric of B"));
    EXPECT_EQ(StoredLyric("C"), TagTextOf("lyric of C"));
    EXPECT_EQ(FileBytes("S"), sBefore);
    EXPECT_EQ(m.ipodSongs.Count(), 4); // listed again
    EXPECT_FALSE(m.ipodSongs.Item(3).checked);
    EXPECT_EQ(m.syncStatus.Caption(), "Lyric Download Complete.");
    EXPECT_THAT(m.SyncUrlList.Items(), IsEmpty());
    EXPECT_THAT(m.syncListAddress.Items(), IsEmpty());
    EXPECT_THAT(m.songLocation2.Items(), IsEmpty());
}
