// Another program holds a write lease on a song's MP3 or on the iPod's database and never
// answers the break notice. The tag form's hand-over and the song listing must not wait out the
// system's lease-break time (/proc/sys/fs/lease-break-time, 45 s by default): each ends at once
// with a message that names the file, leaves the iPod as it was, and works again once the other
// program has let go.
#include "SongPageFixture.h"

#include "support/FolderSnapshot.h"
#include "support/Lease.h"
#include "support/TagFormHandOver.h"
#include "tags/frmTagger.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

namespace fsys = std::filesystem;

// Far below the lease-break time, far above the program's own short retries: only an open that
// waits on the lease reaches it.
constexpr std::chrono::seconds kWaitLimit{10};

// Makes the lease holder let go (kills it) when the guarded part is still running after
// kWaitLimit, so that an open waiting on the lease returns and the test fails instead of hanging.
class LeaseWatchdog {
public:
    explicit LeaseWatchdog(const testsupport::LeaseHolder& holder) {
        thread_ = std::thread([this, &holder] {
            std::unique_lock lock(mutex_);
            if (!cv_.wait_for(lock, kWaitLimit, [this] { return done_; })) {
                timedOut_ = true;
                holder.Kill();
            }
        });
    }
    ~LeaseWatchdog() { Stop(); }
    LeaseWatchdog(const LeaseWatchdog&) = delete;
    LeaseWatchdog& operator=(const LeaseWatchdog&) = delete;

    // Ends the watch; true when the limit was reached first.
    bool Stop() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
        return timedOut_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    bool timedOut_ = false;
    std::thread thread_;
};

// One file another program leases, and what the program does with it.
struct Row {
    const char* what;
    fsys::path file; // below the iPod
    // Runs the operation and returns the message the user sees about its failure ("" : none).
    std::function<std::string()> attempt;
    // Checks that the operation works again.
    std::function<void()> works;
};

class LeasedFileTest : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        SongPageTest::SetUp();
        if (!testsupport::LeaseHolder::LeasesEnabled()) {
            GTEST_SKIP() << "leases are disabled (/proc/sys/fs/leases-enable is 0)";
        }
        TaggedMp3(ipod / "iPod_Control" / "Music" / "F00" / "S1.mp3");
        WriteDatabase(NumberedSongs(2));
    }
    void TearDown() override {
        holder_.reset(); // killed and reaped whatever the test saw
        FormInstance<tags::frmTagger>::Reset();
        SongPageTest::TearDown();
    }

    // Another program takes its lease on file. Skips where the system or the file system
    // grants none.
    void Lease(const fsys::path& file) {
        ASSERT_EQ(testsupport::DescriptorsOf(file), 0) << "the test holds " << file << " open";
        holder_.emplace(file);
        if (holder_->Held()) {
            return;
        }
        const int err = holder_->RefusalErrno();
        if (err == EINVAL || err == EAGAIN || err == ENOLCK || err == EOPNOTSUPP) {
            GTEST_SKIP() << "no lease on " << file << ": " << holder_->Refusal();
        }
        FAIL() << holder_->Refusal();
    }

    // Lists the songs on a fresh main window ("Get Songs Off iPod" answered Yes) and returns the
    // text of the one critical box shown after the question ("" for none).
    std::string ListAfresh() {
        FormInstance<mainwindow::orvaneFrm>::Reset();
        dialogs.Clear();
        auto& m = mainwindow::MainWindow();
        dialogs.Then(MsgResult::Yes);
        m.songsPic_Click();
        std::vector<std::string> critical;
        for (const auto& box : dialogs.Shown()) {
            if (box.icon == MsgIcon::Critical) {
                critical.push_back(box.text);
            }
        }
        EXPECT_LE(critical.size(), 1u);
        return critical.empty() ? "" : critical.front();
    }

    // The failure an open that meets the lease ends in, for the file at rel below the iPod: its
    // path native or below the drive.
    ::testing::AssertionResult IsAlreadyOpen(const std::string& message,
                                             const fsys::path& rel) const {
        std::string below = "\\" + rel.string();
        std::replace(below.begin(), below.end(), '/', '\\');
        for (const std::string& path : {(ipod / rel).string(), below}) {
            if (message == "File already open: " + path) {
                return ::testing::AssertionSuccess();
            }
        }
        return ::testing::AssertionFailure()
               << "\"" << message << "\" is not \"File already open: \" and "
               << (ipod / rel).string() << " or " << below;
    }

    std::optional<testsupport::LeaseHolder> holder_;
};

} // namespace

TEST_F(LeasedFileTest, leaseNeverAnswered_handOverAndListingNameTheFileInsteadOfWaiting) {
    const std::string song = "c:\\iPod_Control\\Music\\F00\\S1.mp3";
    const fsys::path songFile = ipod / "iPod_Control" / "Music" / "F00" / "S1.mp3";
    const std::vector<Row> rows = {
        {"a song's MP3, handed over to the tag form", "iPod_Control/Music/F00/S1.mp3",
         [&] {
             FormInstance<tags::frmTagger>::Reset();
             return testsupport::HandOver("Leased\r\nla la", song).LyricNotStoredReason();
         },
         [&] {
             FormInstance<tags::frmTagger>::Reset();
             EXPECT_EQ(testsupport::HandOver("Free\r\nla la", song).LyricNotStoredReason(), "");
             EXPECT_EQ(StoredLyric(songFile), "Free\r\nla la");
         }},
        {"the iTunesDB, read by the song listing", "iPod_Control/iTunes/iTunesDB",
         [&] { return ListAfresh(); },
         [&] {
             EXPECT_EQ(ListAfresh(), "");
             EXPECT_EQ(mainwindow::MainWindow().ipodSongs.Count(), 2);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Taken first: reading the leased file would wait on the lease.
        const auto before = testsupport::SnapshotOf(ipod);
        ASSERT_NO_FATAL_FAILURE(Lease(ipod / row.file));
        if (IsSkipped()) {
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        std::string message;
        bool timedOut = false;
        {
            LeaseWatchdog watchdog(*holder_);
            message = row.attempt();
            timedOut = watchdog.Stop();
        }
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("  %s: \"%s\" after %lld ms\n", row.what, message.c_str(),
                    static_cast<long long>(took.count()));
        EXPECT_FALSE(timedOut) << "still waiting on the lease after " << kWaitLimit.count() << " s";
        EXPECT_TRUE(IsAlreadyOpen(message, row.file));

        holder_.reset(); // the other program lets go
        EXPECT_EQ(testsupport::SnapshotOf(ipod), before);
        row.works();
    }
}
