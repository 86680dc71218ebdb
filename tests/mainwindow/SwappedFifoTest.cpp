// A FIFO, socket or device at the name of a song's file or of the iPod's database, put there
// once or swapped with the real file by another thread again and again (renameat2
// RENAME_EXCHANGE) while the tag form's hand-overs or the song listings run. Nothing may block
// (a watchdog ends the test run with a message on a hang): every hand-over either stores its
// lyric or says why in one of a few known ways, every listing either lists the songs or shows
// one of its known boxes, and once the swapping stops the song file is a regular file with a
// whole tag. An exchange of names never leaves a name missing: after each hand-over or listing
// the FIFO, as made, is at one of the two names, the real file at the other, and no other name
// came or went in the folder (no copy of a replacement is left behind).
#include "SongPageFixture.h"

#include "platform/fs/FileReplacement.h"
#include "support/ComponentWalk.h"
#include "support/SpecialFiles.h"
#include "support/TagFormHandOver.h"
#include "support/TempDir.h"
#include "tags/clsID3V230Reader.h"
#include "tags/frmTagger.h"
#include "tools/demoipod/Mp3File.h"

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

using namespace platform;
using ::testing::ElementsAre;

using testsupport::HandOver;
using testsupport::MakeSpecial;
using testsupport::Special;
using testsupport::SpecialName;

namespace {

constexpr int kRounds = 200;
// Only a hang reaches this.
constexpr std::chrono::seconds kHangLimit{60};

// Ends the test run with a message when the guarded part has not finished within the limit.
class HangWatchdog {
public:
    explicit HangWatchdog(std::string what) : what_(std::move(what)) {
        thread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!done_cv_.wait_for(lock, kHangLimit, [this] { return done_; })) {
                std::fprintf(stderr, "%s: still running after %lld s, it blocks\n", what_.c_str(),
                             static_cast<long long>(kHangLimit.count()));
                std::fflush(stderr);
                std::abort();
            }
        });
    }
    ~HangWatchdog() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_all();
        thread_.join();
    }
    HangWatchdog(const HangWatchdog&) = delete;
    HangWatchdog& operator=(const HangWatchdog&) = delete;

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};

// Exchanges two names of one folder as fast as it can until stopped; paused, it stays between
// two exchanges until resumed.
class NameSwapper {
public:
    NameSwapper(const std::filesystem::path& folder, std::string a, std::string b)
        : folder_(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)), a_(std::move(a)),
          b_(std::move(b)) {
        thread_ = std::thread([this] {
            while (!stop_) {
                if (pause_) {
                    std::unique_lock lock(mutex_);
                    parked_ = true;
                    cv_.notify_all();
                    cv_.wait(lock, [this] { return !pause_ || stop_; });
                    parked_ = false;
                    continue;
                }
                if (::renameat2(folder_, a_.c_str(), folder_, b_.c_str(), RENAME_EXCHANGE) == 0) {
                    ++swaps_;
                } else {
                    failed_ = errno;
                }
            }
        });
    }
    ~NameSwapper() {
        Stop();
        ::close(folder_);
    }
    NameSwapper(const NameSwapper&) = delete;
    NameSwapper& operator=(const NameSwapper&) = delete;

    // Returns once the thread waits between two exchanges.
    void Pause() {
        std::unique_lock lock(mutex_);
        pause_ = true;
        cv_.wait(lock, [this] { return parked_; });
    }
    void Resume() {
        {
            const std::lock_guard lock(mutex_);
            pause_ = false;
        }
        cv_.notify_all();
    }
    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    long Swaps() const { return swaps_; }
    int Failed() const { return failed_; }

private:
    int folder_;
    std::string a_;
    std::string b_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> pause_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    bool parked_ = false; // under mutex_
    std::atomic<long> swaps_{0};
    std::atomic<int> failed_{0};
    std::thread thread_;
};

bool IsRegular(const std::filesystem::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Each name in the folder with what it is: "S.mp3 regular", "fifo FIFO 1234" (its inode).
std::map<std::string, std::string> EntriesOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        std::string what = "gone";
        if (::lstat(entry.path().c_str(), &st) == 0) {
            what = S_ISREG(st.st_mode)    ? "regular"
                   : S_ISFIFO(st.st_mode) ? "FIFO " + std::to_string(st.st_ino)
                                          : "other";
        }
        entries[entry.path().filename().string()] = what;
    }
    return entries;
}

std::string Listed(const std::map<std::string, std::string>& entries) {
    std::string all;
    for (const auto& [name, what] : entries) {
        all += (all.empty() ? "" : ", ") + name + " (" + what + ")";
    }
    return all;
}

// The checks of a folder whose two names, a regular file's and a FIFO's, are exchanged again and
// again: made while the exchanges are paused, after each hand-over or listing, and counted, so
// that a breach is reported once with how often it came and its first instance.
class ExchangedPair {
public:
    // The FIFO made at fifo, the regular file at file; the folder's other names are to stay as
    // they are now.
    ExchangedPair(std::filesystem::path folder, std::string file, std::string fifo)
        : folder_(std::move(folder)), file_(std::move(file)), fifo_(std::move(fifo)),
          others_(Others(EntriesOf(folder_))) {
        struct stat st {};
        if (::lstat((folder_ / fifo_).c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) {
            fifoIs_ = "FIFO " + std::to_string(st.st_ino);
        }
    }

    void Check(int round) {
        ++rounds_;
        const auto entries = EntriesOf(folder_);
        const std::string at = "after " + std::to_string(round) + ": " + Listed(entries);
        const auto holds = [&](const std::string& name, const std::string& what) {
            const auto e = entries.find(name);
            return e != entries.end() && e->second == what;
        };
        if (entries.count(std::string(fs::kReplacementCopyName)) != 0) {
            Breach("a replacement's copy is left", at);
        }
        const bool fifoAtFile = holds(file_, fifoIs_);
        if (!fifoAtFile && !holds(fifo_, fifoIs_)) {
            Breach("the FIFO made is at neither of the two names", at);
        }
        if (!holds(fifoAtFile ? fifo_ : file_, "regular")) {
            Breach("the name the FIFO is not at holds no regular file", at);
        }
        if (Others(entries) != others_) {
            Breach("the folder's other names changed", at);
        }
    }

    void ExpectNoBreach() const {
        EXPECT_FALSE(fifoIs_.empty()) << "no FIFO was made at " << fifo_;
        for (const auto& [what, tally] : breaches_) {
            ADD_FAILURE() << what << ": " << tally.first << " of " << rounds_ << " checks; first "
                          << tally.second;
        }
    }

private:
    void Breach(const std::string& what, const std::string& at) {
        auto& [count, first] = breaches_[what];
        if (count++ == 0) {
            first = at;
        }
    }

    // The entries but the two names and a replacement's copy (a breach of its own).
    std::map<std::string, std::string> Others(std::map<std::string, std::string> entries) const {
        entries.erase(file_);
        entries.erase(fifo_);
        entries.erase(std::string(fs::kReplacementCopyName));
        return entries;
    }

    std::filesystem::path folder_;
    std::string file_;
    std::string fifo_;
    std::map<std::string, std::string> others_;
    std::string fifoIs_; // "FIFO <inode>" of the FIFO made
    int rounds_ = 0;
    std::map<std::string, std::pair<int, std::string>> breaches_;
};

class SwappedFifoTest : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        SongPageTest::SetUp();
        music = ipod / "iPod_Control" / "Music" / "F00";
        itunes = ipod / "iPod_Control" / "iTunes";
        std::filesystem::create_directories(music);
    }
    void TearDown() override {
        FormInstance<tags::frmTagger>::Reset();
        SongPageTest::TearDown();
    }

    // Lists the songs on a fresh main window ("Get Songs Off iPod" answered Yes).
    mainwindow::orvaneFrm& ListAfresh() {
        FormInstance<mainwindow::orvaneFrm>::Reset();
        dialogs.Clear();
        auto& m = mainwindow::MainWindow();
        dialogs.Then(MsgResult::Yes);
        m.songsPic_Click();
        return m;
    }

    // Every box shown, title and text, for a failure's message.
    std::string Boxes() const {
        std::string all;
        for (const auto& box : dialogs.Shown()) {
            all += "[" + box.title + "] " + box.text + "\n";
        }
        return all;
    }

    std::filesystem::path music;  // iPod_Control\Music\F00
    std::filesystem::path itunes; // iPod_Control\iTunes
};

const std::string kSongBelow = "\\iPod_Control\\Music\\F00\\S.mp3";
const std::string kNotRegularSong = "not a regular file: " + kSongBelow;
const std::string kNotRegularDb = "not a regular file: \\iPod_Control\\iTunes\\iTunesDB";
const std::string kNoIPodText =
    "Your iPod could not be detected. Please make sure that you have entered the correct drive "
    "letter and that it is connected properly to your computer. Message code 74991";

} // namespace

TEST_F(SwappedFifoTest, songFileSwappedWithFifo_handOversNeverBlockAndEndInKnownWays) {
    const auto song = music / "S.mp3";
    TaggedMp3(song);
    ASSERT_EQ(::mkfifo((music / "fifo").c_str(), 0644), 0);
    // An exchange of names never leaves the song's name empty: "the file is missing" is no
    // outcome here.
    const std::set<std::string> reasons = {"", kNotRegularSong,
                                           "the file changed while it was being written"};
    std::set<std::string> lyrics = {""}; // the original tag has none
    std::map<std::string, int> seen;
    long swaps = 0;
    {
        const HangWatchdog watchdog("hand-overs while the song file is swapped with a FIFO");
        ExchangedPair pair(music, "S.mp3", "fifo");
        NameSwapper swapper(music, "S.mp3", "fifo");
        for (int i = 0; i < kRounds; ++i) {
            const std::string lyric = "Lyric " + std::to_string(i) + "\r\nla la";
            lyrics.insert(lyric);
            auto& form = HandOver(lyric, "c:\\iPod_Control\\Music\\F00\\S.mp3");
            const std::string reason = form.LyricNotStoredReason();
            ++seen[reason];
            EXPECT_TRUE(reasons.count(reason) == 1) << "hand-over " << i << ": " << reason;
            swapper.Pause();
            pair.Check(i);
            swapper.Resume();
        }
        swapper.Stop();
        pair.ExpectNoBreach();
        swaps = swapper.Swaps();
        EXPECT_EQ(swapper.Failed(), 0) << std::strerror(swapper.Failed());
    }
    for (const auto& [reason, count] : seen) {
        std::printf("  %d hand-overs: \"%s\"\n", count, reason.c_str());
    }
    std::printf("  %ld swaps\n", swaps);
    EXPECT_EQ(dialogs.Count(), 0u);
    EXPECT_GT(swaps, 0);

    // The swapping stopped at either name: the regular file goes back to the song's name.
    if (!IsRegular(song) && IsRegular(music / "fifo")) {
        ASSERT_EQ(::renameat2(AT_FDCWD, song.c_str(), AT_FDCWD, (music / "fifo").c_str(),
                              RENAME_EXCHANGE),
                  0);
    }
    ASSERT_TRUE(IsRegular(song));
    tags::clsID3V230Reader reader;
    reader.ReadID3V230Tag(song.string());
    EXPECT_TRUE(reader.TagPresent());
    EXPECT_FALSE(reader.TagDamaged());
    EXPECT_EQ(reader.SongTitle(), "Tag title");
    EXPECT_TRUE(lyrics.count(reader.lyrics()) == 1) << reader.lyrics();

    // The song is still the form's to write: one more hand-over stores its lyric.
    EXPECT_EQ(HandOver("After\r\nthe swaps", "c:\\iPod_Control\\Music\\F00\\S.mp3")
                  .LyricNotStoredReason(),
              "");
    reader.ReadID3V230Tag(song.string());
    EXPECT_EQ(reader.lyrics(), "After\r\nthe swaps");
}

TEST_F(SwappedFifoTest, databaseSwappedWithFifo_listingsNeverBlockAndShowSongsOrKnownBox) {
    WriteDatabase(NumberedSongs(3));
    ASSERT_EQ(::mkfifo((itunes / "fifo").c_str(), 0644), 0);
    // What a user sees after "Get Songs Off iPod", by where the FIFO was met.
    const std::map<std::vector<std::string>, std::string> outcomes = {
        {{}, "all songs listed"},
        // The presence test, the database's own or its open met the FIFO.
        {{"[Orvane] " + kNotRegularDb}, "a test or the open met the FIFO"},
    };
    std::map<std::string, int> seen;
    long swaps = 0;
    {
        const HangWatchdog watchdog("song listings while the iTunesDB is swapped with a FIFO");
        ExchangedPair pair(itunes, "iTunesDB", "fifo");
        NameSwapper swapper(itunes, "iTunesDB", "fifo");
        for (int i = 0; i < kRounds; ++i) {
            SCOPED_TRACE("listing " + std::to_string(i));
            auto& m = ListAfresh();
            swapper.Pause();
            pair.Check(i);
            swapper.Resume();
            const auto& shown = dialogs.Shown();
            ASSERT_GE(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, "Get Songs Off iPod");
            std::vector<std::string> after; // "[title] text" of every later box
            for (std::size_t k = 1; k < shown.size(); ++k) {
                EXPECT_EQ(shown[k].icon, MsgIcon::Critical);
                after.push_back("[" + shown[k].title + "] " + shown[k].text);
            }
            const auto outcome = outcomes.find(after);
            if (outcome == outcomes.end()) {
                ADD_FAILURE() << Boxes();
                continue;
            }
            ++seen[outcome->second];
            EXPECT_EQ(m.ipodSongs.Count(), after.empty() ? 3 : 0);
        }
        swapper.Stop();
        swaps = swapper.Swaps();
        EXPECT_EQ(swapper.Failed(), 0) << std::strerror(swapper.Failed());
        pair.ExpectNoBreach();
    }
    for (const auto& [what, count] : seen) {
        std::printf("  %d listings: %s\n", count, what.c_str());
    }
    std::printf("  %ld swaps\n", swaps);
    EXPECT_GT(swaps, 0);

    if (!IsRegular(itunes / "iTunesDB")) {
        ASSERT_EQ(::renameat2(AT_FDCWD, (itunes / "iTunesDB").c_str(), AT_FDCWD,
                              (itunes / "fifo").c_str(), RENAME_EXCHANGE),
                  0);
    }
    EXPECT_EQ(ListAfresh().ipodSongs.Count(), 3);
}

TEST_F(SwappedFifoTest, specialFileAtTheName_handOverAndListingSayWhyWithoutBlocking) {
    const HangWatchdog watchdog("hand-overs and listings of special files");
    for (const bool byName : {false, true}) {
        SCOPED_TRACE(byName ? "name by name" : "openat2 when it can");
        std::optional<testsupport::ScopedNameByNameWalk> walk;
        if (byName) {
            walk.emplace();
        }
        for (const Special kind : {Special::Fifo, Special::Socket, Special::Device}) {
            SCOPED_TRACE(SpecialName(kind));
            // At the song's name: the hand-over says what lies there, the path below the drive
            // as spelled on the disk, whatever spelling was handed over.
            std::filesystem::remove(music / "S.mp3");
            if (!MakeSpecial(kind, music / "S.mp3")) {
                ASSERT_EQ(kind, Special::Device) << std::strerror(errno);
                std::printf("  no %s made: %s\n", SpecialName(kind), std::strerror(errno));
                continue;
            }
            for (const char* path :
                 {"c:\\iPod_Control\\Music\\F00\\S.mp3", "c:\\ipod_control\\music\\f00\\s.mp3"}) {
                SCOPED_TRACE(path);
                FormInstance<tags::frmTagger>::Reset();
                dialogs.Clear();
                auto& form = HandOver("la la", path);
                EXPECT_EQ(form.LyricNotStoredReason(), kNotRegularSong);
                EXPECT_EQ(dialogs.Count(), 0u);
                EXPECT_FALSE(IsRegular(music / "S.mp3"));
            }
            // No copy of a song is left beside it.
            EXPECT_FALSE(std::filesystem::exists(
                std::filesystem::symlink_status(music / fs::kReplacementCopyName)));

            // At the database's name: the presence test names what lies there; the user sees
            // that box and the featured page, no song.
            WriteDatabase(NumberedSongs(2));
            std::filesystem::remove(itunes / "iTunesDB");
            ASSERT_TRUE(MakeSpecial(kind, itunes / "iTunesDB"));
            auto& m = ListAfresh();
            ASSERT_THAT(Titles(), ElementsAre("Get Songs Off iPod", "Orvane"));
            EXPECT_EQ(dialogs.Shown()[1].text, kNotRegularDb);
            EXPECT_EQ(dialogs.Shown()[1].icon, MsgIcon::Critical);
            EXPECT_EQ(m.ipodSongs.Count(), 0);
            EXPECT_FALSE(m.ipodSongsFrame.Visible());
            EXPECT_TRUE(m.featuredFrame.Visible());
            std::filesystem::remove(itunes / "iTunesDB");
        }
    }
}
