// The tag form driven as the main window drives it: the lyric into syncLyrics, Show, the full
// path into loadit; then the file, the boxes and the message boxes are looked at.
#include "TagFormFixtures.h"
#include "support/CommitHook.h"
#include "support/FormsTest.h"
#include "support/FullDisk.h"
#include "support/TagFormHandOver.h"

#include "platform/App.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/fs/FileReplacement.h"
#include "tags/ID3V230TagLayout.h"
#include "tags/frmTagger.h"

#include <gtest/gtest-spi.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace tagformfixtures;
using tags::frmTagger;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

using testsupport::HandOver;

namespace {

class frmTaggerTest : public testsupport::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        MapDrive("e:", temp / "ipod");
        std::filesystem::create_directories(music());
    }
    void TearDown() override {
        platform::FormInstance<frmTagger>::Reset();
        FormsTest::TearDown();
    }
    std::filesystem::path music() const { return temp / "ipod" / "iPod_Control" / "Music" / "F01"; }

    std::vector<platform::TextBox*> AllBoxes(frmTagger& f) {
        return {&f.artist1,   &f.title1,    &f.album1,     &f.track1,   &f.year1,
                &f.comment1,  &f.genre1,    &f.artist2,    &f.title2,   &f.album2,
                &f.track2,    &f.year2,     &f.comment2,   &f.genre2,   &f.originalartist2,
                &f.subtitle2, &f.composer2, &f.copyright2, &f.encoded2, &f.language2,
                &f.txtArtist, &f.txtLyrics};
    }
    void ExpectBoxesEmpty(frmTagger& f) {
        for (auto* box : AllBoxes(f)) {
            EXPECT_EQ(box->Text(), "") << box->Name();
        }
    }
    // Every copy a rewrite makes has the folder's fixed copy name.
    void ExpectNoCopies() {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp / "ipod")) {
            EXPECT_NE(entry.path().filename().string(), platform::fs::kReplacementCopyName)
                << "copy left: " << entry.path();
        }
    }
};

// Compares the tag at the start of file frame by frame with the expected frames.
void ExpectTagFrames(const std::string& file, const std::vector<std::string>& expected) {
    std::string body;
    for (const auto& f : expected) {
        body += f;
    }
    ASSERT_GE(file.size(), 10u);
    EXPECT_EQ(file.substr(0, 10), Header(static_cast<std::uint32_t>(body.size())));
    std::size_t at = 10;
    for (const auto& frame : expected) {
        SCOPED_TRACE(frame.substr(0, 4));
        EXPECT_EQ(file.substr(at, frame.size()), frame);
        at += frame.size();
    }
}

TEST_F(frmTaggerTest, storedTags_everyFrameKeptTheLyricInPlaceOrAdded) {
    const auto audio = Audio(5000);
    for (const auto& c : StoredTagCases()) {
        SCOPED_TRACE(c.name);
        WriteBytes(music() / "SONG.mp3", OldFile(c, audio));
        auto& form = HandOver(kLyric, "e:\\iPod_Control\\Music\\F01\\SONG.mp3");
        const auto after = ReadBytes(music() / "SONG.mp3");
        const auto expected = ExpectedFrames(c);
        ExpectTagFrames(after, expected);
        std::string tag = Header(0);
        for (const auto& f : expected) {
            tag += f;
        }
        // The audio and the ID3v1.1 block byte for byte.
        EXPECT_TRUE(after.substr(tag.size()) == audio + c.v1);
        EXPECT_EQ(after.size(), tag.size() + audio.size() + c.v1.size());
        EXPECT_EQ(dialogs.Count(), 0u);
        EXPECT_EQ(form.LyricNotStoredReason(), "");
        ExpectBoxesEmpty(form);
        EXPECT_EQ(form.extension.Text(), ".mp3");
        EXPECT_EQ(form.syncLyrics.Text(), kLyric);
        ExpectNoCopies();
    }
}

TEST_F(frmTaggerTest, damagedTags_fileByteForByteWithTheReason) {
    for (const auto& c : DamagedTagCases()) {
        SCOPED_TRACE(c.name);
        dialogs.Clear();
        WriteBytes(music() / "SONG.mp3", c.file);
        auto& form = HandOver(kLyric, "e:\\iPod_Control\\Music\\F01\\SONG.mp3");
        EXPECT_TRUE(ReadBytes(music() / "SONG.mp3") == c.file);
        EXPECT_EQ(form.LyricNotStoredReason(), "the file's tag is damaged");
        EXPECT_EQ(dialogs.Count(), 0u);
        EXPECT_TRUE(form.Visible());
        ExpectBoxesEmpty(form);
        ExpectNoCopies();
    }
    // The next song with a sound tag is stored again.
    WriteBytes(music() / "SONG.mp3", Tag(PlainFrame("TIT2", Text("Song"))) + Audio(100));
    auto& form = HandOver(kLyric, "e:\\iPod_Control\\Music\\F01\\SONG.mp3");
    EXPECT_EQ(form.LyricNotStoredReason(), "");
    EXPECT_EQ(ReadBytes(music() / "SONG.mp3"),
              Tag(PlainFrame("TIT2", Text("Song")) + NewLyricFrame()) + Audio(100));
}

TEST_F(frmTaggerTest, edgeCases_whatIsWrittenAndShown) {
    const auto audio = Audio(700);
    const auto v2 = Tag(PlainFrame("TIT2", Text("Song")) + PlainFrame("TPE1", Text("Band")));
    const auto v1 = V1Block("Song", "Comment", 17);
    struct Case {
        const char* name;
        std::string folder;   // below e:\iPod_Control\Music
        std::string fileName; // as handed over
        std::optional<std::string> before;
        std::string after; // "" : unchanged
        std::size_t boxes;
        const char* reason;
        bool shown;
    };
    const std::vector<Case> cases = {
        {".MP3 in capitals: refused, file unchanged", "F02", "A.MP3", v2 + audio + v1, "", 1,
         "the file is not an MP3 file", false},
        {"only an ID3v1.1 block: rewritten as it was, no lyric", "F03", "B.mp3", audio + v1,
         audio + v1, 0, "the file has no ID3v2.3 tag", true},
        {"no tag: nothing written", "F04", "C.mp3", audio, audio, 0, "the file has no ID3v2.3 tag",
         true},
        {"no file", "F05", "D.mp3", std::nullopt, "", 0, "the file is missing", true},
        {"a folder named Live.mp3", "Live.mp3", "E.mp3", v2 + audio,
         Tag(PlainFrame("TIT2", Text("Song")) + PlainFrame("TPE1", Text("Band")) +
             NewLyricFrame()) +
             audio,
         0, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.Clear();
        const auto folder = temp / "ipod" / "iPod_Control" / "Music" / c.folder;
        std::filesystem::create_directories(folder);
        if (c.before) {
            WriteBytes(folder / c.fileName, *c.before);
        }
        auto& form = HandOver(kLyric, "e:\\iPod_Control\\Music\\" + c.folder + "\\" + c.fileName);
        if (c.before) {
            EXPECT_TRUE(ReadBytes(folder / c.fileName) == (c.after.empty() ? *c.before : c.after));
        } else {
            EXPECT_FALSE(std::filesystem::exists(folder / c.fileName));
        }
        EXPECT_EQ(dialogs.Count(), c.boxes);
        EXPECT_EQ(form.LyricNotStoredReason(), c.reason);
        EXPECT_EQ(form.Visible(), c.shown);
        ExpectBoxesEmpty(form);
        ExpectNoCopies();
    }
    // The refusal names the song and its artist.
    dialogs.Clear();
    HandOver(kLyric, "e:\\iPod_Control\\Music\\F02\\A.MP3");
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].title, "Could not download lyrics.");
    EXPECT_EQ(dialogs.Shown()[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(dialogs.Shown()[0].buttons, platform::MsgButtons::OK);
    EXPECT_EQ(dialogs.Shown()[0].text,
              "The song Song by Band couldnt not be written to because it is not an MP3. If you "
              "wish to download lyrics for this song, visit the settings section of Orvane and "
              "select either Notes or Contacts. Message Code: 90afj93");
}

TEST_F(frmTaggerTest, samePathTwice_readAndWrittenTwice) {
    const auto file = music() / "SONG.mp3";
    WriteBytes(file, Tag(PlainFrame("TIT2", Text("Song"))) + Audio(100));
    HandOver("One", "e:\\iPod_Control\\Music\\F01\\SONG.mp3");
    HandOver("Two", "e:\\iPod_Control\\Music\\F01\\SONG.mp3");
    EXPECT_EQ(ReadBytes(file), Tag(PlainFrame("TIT2", Text("Song")) +
                                   PlainFrame("USLT", Text(std::string("eng\0Two", 7)))) +
                                   Audio(100));
    // The same lyric again leaves the same bytes.
    HandOver("Two", "e:\\iPod_Control\\Music\\F01\\SONG.mp3");
    EXPECT_EQ(ReadBytes(file).size(), 10u + 15u + 18u + 100u);
}

TEST_F(frmTaggerTest, readOnlyFile_notWrittenAndSaysWhy) {
    const auto file = music() / "SONG.mp3";
    const auto before = Tag(PlainFrame("TIT2", Text("Song"))) + Audio(100) + V1Block("S", "", 1);
    WriteBytes(file, before);
    ::chmod(file.c_str(), 0444);
    auto& form = HandOver("La", "e:\\iPod_Control\\Music\\F01\\SONG.mp3");
    EXPECT_EQ(ReadBytes(file), before);
    // The failure's own description, naming the song's file.
    EXPECT_EQ(form.LyricNotStoredReason(), "Permission denied: " + file.string());
    EXPECT_EQ(dialogs.Count(), 0u);
    ExpectNoCopies();
    ::chmod(file.c_str(), 0644);
}

// A rewrite that fails says what failed, naming the file or what stands in the copy's way.
TEST_F(frmTaggerTest, rewriteFails_reasonIsTheFailuresOwnDescription) {
    const auto file = music() / "SONG.mp3";
    const auto copy = music() / std::string(platform::fs::kReplacementCopyName);
    const auto before = Tag(PlainFrame("TIT2", Text("Song"))) + Audio(100);
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"a full disk", [] {}, "Disk full: " + file.string()},
        {"a folder at the copy's name", [&] { std::filesystem::create_directory(copy); },
         "Path/File access error: " + copy.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(file, before);
        c.prepare();
        std::optional<testsupport::ScopedFullDisk> full;
        if (c.reason.rfind("Disk full", 0) == 0) {
            full.emplace(0);
        }
        auto& form = HandOver("La", "e:\\iPod_Control\\Music\\F01\\SONG.mp3");
        EXPECT_EQ(form.LyricNotStoredReason(), c.reason);
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_EQ(dialogs.Count(), 0u);
        std::filesystem::remove_all(copy);
    }
}

// A song below folders whose whole path is longer than the system takes in one call (PATH_MAX)
// is reached and rewritten through its folder like any other.
TEST_F(frmTaggerTest, songDeeperThanPathMax_taggedLikeAnyOther) {
    const std::string name(200, 'd');
    constexpr int kDepth = 25; // 25 * 201 bytes: beyond PATH_MAX (4096)
    std::vector<platform::UniqueFd> folders;
    folders.emplace_back(::open(music().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string path = "e:\\iPod_Control\\Music\\F01";
    for (int i = 0; i < kDepth; ++i) {
        ASSERT_EQ(::mkdirat(folders.back().Get(), name.c_str(), 0755), 0);
        folders.emplace_back(
            ::openat(folders.back().Get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(folders.back());
        path += "\\" + name;
    }
    const int deepest = folders.back().Get();
    const auto content = Tag(PlainFrame("TIT2", Text("Song"))) + Audio(100);
    {
        const platform::UniqueFd song(
            ::openat(deepest, "S.mp3", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        ASSERT_EQ(::write(song.Get(), content.data(), content.size()),
                  static_cast<ssize_t>(content.size()));
    }
    auto& form = HandOver(kLyric, path + "\\S.mp3");
    EXPECT_EQ(form.LyricNotStoredReason(), "");
    std::string stored(1 << 16, '\0');
    {
        const platform::UniqueFd song(::openat(deepest, "S.mp3", O_RDONLY | O_CLOEXEC));
        const auto n = ::read(song.Get(), stored.data(), stored.size());
        stored.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    EXPECT_NE(stored.find(NewLyricFrame()), std::string::npos);
    struct stat st {};
    EXPECT_NE(::fstatat(deepest, std::string(platform::fs::kReplacementCopyName).c_str(), &st,
                        AT_SYMLINK_NOFOLLOW),
              0);
    // Taken down through the same folders: no path that long can name them.
    ::unlinkat(deepest, "S.mp3", 0);
    for (int i = kDepth - 1; i >= 0; --i) {
        folders.pop_back();
        ::unlinkat(folders.back().Get(), name.c_str(), AT_REMOVEDIR);
    }
}

TEST_F(frmTaggerTest, expectNoCopies_copyLeftInASongFolder_isReported) {
    const auto copy = music() / std::string(platform::fs::kReplacementCopyName);
    WriteBytes(copy, "half a song");
    EXPECT_NONFATAL_FAILURE(ExpectNoCopies(), "copy left");
    std::filesystem::remove(copy);
    ExpectNoCopies();
}

// Runs action on the first turn of the message loop at which when() holds, once.
class OneLoopAction {
public:
    OneLoopAction(std::function<bool()> when, std::function<void()> action)
        : id_(platform::Loop().AddPoller(
              [this, when = std::move(when), action = std::move(action)] {
                  if (!done && when()) {
                      done = true;
                      action();
                  }
              })) {}
    ~OneLoopAction() { platform::Loop().RemovePoller(id_); }
    OneLoopAction(const OneLoopAction&) = delete;
    OneLoopAction& operator=(const OneLoopAction&) = delete;

    bool done = false;

private:
    int id_;
};

// Another program (a sync tool, a second Orvane) replaces or changes the song file while the
// form reads it or copies it. The form runs the message loop while it reads the frames and
// between the blocks of its copy, so a loop turn is where the other program acts.
TEST_F(frmTaggerTest, fileChangedDuringHandOver_nothingWrittenAndSaysWhy) {
    const auto file = music() / "SONG.mp3";
    // Two blocks of copy at least, so that the loop runs between them.
    const auto mine = Tag(PlainFrame("TIT2", Text("Song")) + PlainFrame("TPE1", Text("Band"))) +
                      Audio(2 * 1024 * 1024 + 5000) + V1Block("Song", "", 1);
    const auto theirs = Tag(PlainFrame("TIT2", Text("Theirs"))) + Audio(3000);
    auto renameOver = [&](const std::string& bytes) {
        WriteBytes(music() / "other.tmp", bytes);
        std::filesystem::rename(music() / "other.tmp", file);
    };
    struct Change {
        const char* name;
        std::function<void()> act;
        std::optional<std::string> after; // the file when the form is done; none: no file
    };
    const std::vector<Change> changes = {
        {"another version renamed over it", [&] { renameOver(theirs); }, theirs},
        {"the same bytes renamed over it", [&] { renameOver(mine); }, mine},
        {"written in place, one byte longer",
         [&] {
             std::ofstream out(file, std::ios::binary | std::ios::app);
             out << 'x';
         },
         mine + "x"},
        {"its modification time set back",
         [&] {
             const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             ::utimensat(AT_FDCWD, file.c_str(), times, 0);
         },
         mine},
        {"removed", [&] { std::filesystem::remove(file); }, std::nullopt},
    };
    const auto copy = music() / std::string(platform::fs::kReplacementCopyName);
    struct Moment {
        const char* name;
        std::function<bool()> when; // a loop turn at which this holds; none: the last moment
    };
    const std::vector<Moment> moments = {
        {"while the tag is read", [] { return true; }},
        {"while the copy is made", [&] { return std::filesystem::exists(copy); }},
        {"as the complete copy takes the name", nullptr},
    };
    for (const auto& moment : moments) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(moment.name) + ": " + change.name);
            WriteBytes(file, mine);
            dialogs.Clear();
            bool done = false;
            const auto act = [&] {
                done = true;
                change.act();
            };
            const OneLoopAction other(
                moment.when ? moment.when : [] { return false; }, act);
            const testsupport::ScopedCommitHook lastMoment(moment.when ? nullptr
                                                                       : std::function(act));
            auto& form = HandOver(kLyric, "e:\\iPod_Control\\Music\\F01\\SONG.mp3");
            EXPECT_TRUE(done);
            if (change.after) {
                EXPECT_TRUE(ReadBytes(file) == *change.after);
            } else {
                EXPECT_FALSE(std::filesystem::exists(file));
            }
            EXPECT_EQ(form.LyricNotStoredReason(), "the file changed while it was being written");
            EXPECT_EQ(dialogs.Count(), 0u);
            ExpectBoxesEmpty(form);
            ExpectNoCopies();
            std::filesystem::remove(file);
        }
    }
    // Nobody changes the file: the lyric is stored.
    WriteBytes(file, mine);
    auto& form = HandOver(kLyric, "e:\\iPod_Control\\Music\\F01\\SONG.mp3");
    EXPECT_EQ(form.LyricNotStoredReason(), "");
    EXPECT_TRUE(ReadBytes(file).find(NewLyricFrame()) != std::string::npos);
    ExpectNoCopies();
}

// Another program renames a version over the song before every exchange the commit makes,
// faster than the form can give the name back: the newest is kept under a name of its own, and
// the reason says the file changed and names where that version is.
TEST_F(frmTaggerTest, versionsLandingAtEveryExchange_reasonNamesTheKeptVersion) {
    const auto file = music() / "SONG.mp3";
    WriteBytes(file, Tag(PlainFrame("TIT2", Text("Song"))) + Audio(3000) + V1Block("Song", "", 1));
    int landed = 0;
    const testsupport::ScopedCommitStepHook hook([&](platform::fs::CommitStep step) {
        if (step != platform::fs::CommitStep::AfterTakingName) {
            WriteBytes(music() / "other.tmp", "v" + std::to_string(++landed));
            std::filesystem::rename(music() / "other.tmp", file);
        }
    });
    auto& form = HandOver(kLyric, "e:\\iPod_Control\\Music\\F01\\SONG.mp3");
    EXPECT_EQ(form.LyricNotStoredReason(),
              "the file changed while it was being written; another program's newest version is "
              "kept as \\iPod_Control\\Music\\F01\\.orvane-kept-1");
    EXPECT_EQ(ReadBytes(music() / ".orvane-kept-1"), "v" + std::to_string(landed));
    EXPECT_EQ(ReadBytes(file), "v" + std::to_string(landed - 1));
    EXPECT_EQ(dialogs.Count(), 0u);
    ExpectBoxesEmpty(form);
    ExpectNoCopies();
}

// A program that replaces the song by exchanging a version of its own with the song's name, just
// after the form's copy took the name: the song holds that program's version, and its own name
// holds the version the form read, as its exchange left them had the form written nothing. When
// it then removes its own name, its version stays and survives the next rewrite in the folder.
TEST_F(frmTaggerTest, programExchangingItsVersionIn_songKeepsItsVersionAndItsNameTheOneRead) {
    const auto file = music() / "SONG.mp3";
    const auto theirsName = music() / "swap.tmp";
    const auto read = Tag(PlainFrame("TIT2", Text("Song"))) + Audio(3000) + V1Block("Song", "", 1);
    const auto theirs = Tag(PlainFrame("TIT2", Text("Theirs"))) + Audio(3000);
    for (const bool removesItsName : {false, true}) {
        SCOPED_TRACE(removesItsName ? "then removes its name" : "keeps its name");
        WriteBytes(file, read);
        std::filesystem::remove(theirsName);
        dialogs.Clear();
        {
            const testsupport::ScopedCommitStepHook hook([&](platform::fs::CommitStep step) {
                if (step != platform::fs::CommitStep::AfterTakingName) {
                    return;
                }
                WriteBytes(theirsName, theirs);
                ASSERT_EQ(::renameat2(AT_FDCWD, theirsName.c_str(), AT_FDCWD, file.c_str(),
                                      RENAME_EXCHANGE),
                          0);
                if (removesItsName) {
                    std::filesystem::remove(theirsName);
                }
            });
            auto& form = HandOver(kLyric, "e:\\iPod_Control\\Music\\F01\\SONG.mp3");
            EXPECT_EQ(form.LyricNotStoredReason(), "the file changed while it was being written");
            EXPECT_EQ(dialogs.Count(), 0u);
        }
        EXPECT_TRUE(ReadBytes(file) == theirs);
        if (removesItsName) {
            EXPECT_FALSE(std::filesystem::exists(theirsName));
        } else {
            EXPECT_TRUE(ReadBytes(theirsName) == read);
        }
        ExpectNoCopies();

        // The next rewrite in the folder cleans up nothing of theirs.
        WriteBytes(music() / "NEXT.mp3", read);
        auto& next = HandOver(kLyric, "e:\\iPod_Control\\Music\\F01\\NEXT.mp3");
        EXPECT_EQ(next.LyricNotStoredReason(), "");
        EXPECT_TRUE(ReadBytes(file) == theirs);
        std::filesystem::remove(music() / "NEXT.mp3");
    }
}

TEST_F(frmTaggerTest, saveID3V1Tag_genreBoxToByte) {
    struct Case {
        const char* genre;
        std::uint8_t byte;
    };
    for (const auto& c :
         std::vector<Case>{{"", 255}, {"rock", 17}, {"SynthPop  ", 147}, {"Not a genre", 255}}) {
        SCOPED_TRACE(c.genre);
        const auto file = music() / "SONG.mp3";
        WriteBytes(file, Audio(50) + V1Block("Song", "", 2));
        auto& form = tags::TaggerWindow();
        form.title1.SetText("New title ");
        form.genre1.SetText(c.genre);
        form.track1.SetText("300");
        form.SaveID3V1Tag("e:\\iPod_Control\\Music\\F01\\SONG.mp3");
        const auto block = ReadBytes(file).substr(50);
        ASSERT_EQ(block.size(), 128u);
        EXPECT_EQ(block.substr(3, 30), "New title" + std::string(21, ' '));
        EXPECT_EQ(static_cast<std::uint8_t>(block[126]), 0); // 300 is no byte
        EXPECT_EQ(static_cast<std::uint8_t>(block[127]), c.byte);
        EXPECT_EQ(form.title1.Text(), "New title");
    }
}

TEST_F(frmTaggerTest, helpers_fileNameLyricsLengthAndCommand1) {
    auto& form = tags::TaggerWindow();
    EXPECT_EQ(form.Caption(), "Form1");
    EXPECT_EQ(form.Frame1.Caption(), "ID3 V1");
    EXPECT_EQ(form.Frame2.Caption(), "ID3 V2");
    EXPECT_EQ(form.Label15.Caption(), "&Original Artist");
    EXPECT_EQ(form.GetFileNameFromPath("e:\\iPod_Control\\Music\\F01\\SONG.mp3"), "SONG.mp3");
    EXPECT_EQ(form.GetFileNameFromPath("SONG.mp3"), "SONG.mp3");
    form.syncLyrics.SetText("Caf\xC3\xA9");
    form.ShowLyricsLength();
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].text, " 4");
    EXPECT_EQ(dialogs.Shown()[0].title, platform::ProgramTitle());
    EXPECT_EQ(dialogs.Shown()[0].icon, platform::MsgIcon::None);
    form.TempFileEntry.push_back({"x", true});
    form.TempFileEntry.push_back({"y", true});
    form.Command1_Click();
    ASSERT_EQ(form.TempFileEntry.size(), 1u);
    EXPECT_EQ(form.TempFileEntry[0].path, "");
    EXPECT_FALSE(form.TempFileEntry[0].deleteIt);
}

} // namespace
