// A box whose link found no source waits for one without trying again and again: it is
// woken when the link folder changes so that a source may run, and only then.
#include "DdeTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using namespace ddetest;
using platform::Loop;
using platform::dde::LinkSource;

namespace {

class DdeLinkFolderWatchTest : public DdeTest {
public:
    // A source starts: it makes the folder when missing, and its socket.
    void StartSource() {
        relay.lyricUrl.SetText("k3x -find");
        source = std::make_unique<LinkSource>(relay, "Quarnel", "orvaneLinkfrm");
    }

protected:
    // One failed try to link, then the wait for a source: whether the wait was set up.
    bool TryThenWait(MainForm& main) {
        EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 282);
        return main.lyricLink.WakeWhenLinkSourceMayStart([this] { ++wakes; });
    }
    int wakes = 0; // calls of the wake-up
    RelayForm relay;
    std::unique_ptr<LinkSource> source; // started by the test when it says so
};

// The link folder as the box's try finds it, and what happens there afterwards.
struct FolderCase {
    const char* name;
    void (*before)(const std::filesystem::path& folder);
    void (*after)(const std::filesystem::path& folder, DdeLinkFolderWatchTest& test);
};

void PrintTo(const FolderCase& c, std::ostream* out) {
    *out << c.name;
}

class DdeLinkFolderWatchCases : public DdeLinkFolderWatchTest,
                                public ::testing::WithParamInterface<FolderCase> {};

} // namespace

TEST_P(DdeLinkFolderWatchCases, folderChangesSoASourceMayRun_wokenOnceThenLinks) {
    GetParam().before(linkFolder);
    MainForm main;
    ASSERT_TRUE(TryThenWait(main));
    Loop().Advance(1000);
    EXPECT_EQ(wakes, 0); // nothing happened: no wake-up

    GetParam().after(linkFolder, *this);
    Loop().Advance(1);
    EXPECT_EQ(wakes, 1);
    Loop().Advance(1000);
    EXPECT_EQ(wakes, 1); // once only

    if (source == nullptr) {
        StartSource();
    }
    main.lyricLink.SetLinkMode(1);
    EXPECT_EQ(main.lyricLink.Text(), "k3x -find");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DdeLinkFolderWatchCases,
    ::testing::Values(
        // No source ever ran: the folder is made with the first source's socket.
        FolderCase{
            "folderMissing_sourceStarts", [](const std::filesystem::path&) {},
            [](const std::filesystem::path&, DdeLinkFolderWatchTest& test) { test.StartSource(); }},
        // The last source ended; a new one starts.
        FolderCase{
            "folderEmpty_sourceStarts",
            [](const std::filesystem::path& f) { platform::dde::MakePrivateFolder(f); },
            [](const std::filesystem::path&, DdeLinkFolderWatchTest& test) { test.StartSource(); }},
        // A file stood where the folder belongs (told once in a box); the user removes it.
        FolderCase{"fileInPlace_removed",
                   [](const std::filesystem::path& f) { testsupport::WriteBytes(f, "x"); },
                   [](const std::filesystem::path& f, DdeLinkFolderWatchTest&) {
                       std::filesystem::remove(f);
                   }},
        // The folder was open to others (told once in a box); the user makes it private.
        FolderCase{"folderOpenToOthers_madePrivate",
                   [](const std::filesystem::path& f) {
                       std::filesystem::create_directories(f);
                       ::chmod(f.c_str(), 0755);
                   },
                   [](const std::filesystem::path& f, DdeLinkFolderWatchTest&) {
                       ::chmod(f.c_str(), 0700);
                   }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DdeLinkFolderWatchTest, unrelatedChangesBesideOrAboveTheFolder_noWakeUp) {
    MainForm main;
    ASSERT_TRUE(TryThenWait(main)); // the folder is missing: the folder above is watched
    testsupport::WriteBytes(linkFolder.parent_path() / "other", "x");
    std::filesystem::create_directory(linkFolder.parent_path() / "other-folder");
    Loop().Advance(1000);
    EXPECT_EQ(wakes, 0);
}

TEST_F(DdeLinkFolderWatchTest, sourceStartedBetweenTryAndWait_tryAgainAtOnce) {
    MainForm main;
    EXPECT_EQ(FailureNumber([&] { main.lyricLink.SetLinkMode(1); }), 282);
    StartSource();
    Loop().Advance(1); // the change is seen before the box asks to wait
    EXPECT_FALSE(main.lyricLink.WakeWhenLinkSourceMayStart([this] { ++wakes; }));
    main.lyricLink.SetLinkMode(1);
    EXPECT_EQ(main.lyricLink.Text(), "k3x -find");
    EXPECT_EQ(wakes, 0);
}

TEST_F(DdeLinkFolderWatchTest, boxGoneWhileWaiting_neverWoken) {
    auto main = std::make_unique<MainForm>();
    ASSERT_TRUE(TryThenWait(*main));
    main.reset();
    StartSource();
    Loop().Advance(100);
    EXPECT_EQ(wakes, 0);
}

TEST_F(DdeLinkFolderWatchTest, linkedBox_hasNothingToWaitFor) {
    StartSource();
    MainForm main;
    main.lyricLink.SetLinkMode(1);
    EXPECT_FALSE(main.lyricLink.WakeWhenLinkSourceMayStart([this] { ++wakes; }));
}
