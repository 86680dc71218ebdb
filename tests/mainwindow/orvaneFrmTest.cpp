/*
 * Exercises the main window through the forms test fixture. Each test takes the window from
 * Main(), drives its controls with simulated clicks, key presses and text, and then checks several
 * things: which panel is in front, which tab label is bold, the colours and histories of the
 * search boxes, the dialogs recorded, and the addresses the browsers were sent to. MainWindowTest
 * points the services at local port 1, so a search runs against no service. MainWindowServiceTest
 * adds a configured StandIn site whose replies fill the results and lyrics and whose request log
 * can be inspected.
 */
#include "mainwindow/orvaneFrm.h"

#include "mainwindow/LyricsService.h"

#include "settings/settings.h"
#include "support/FormsTest.h"
#include "support/StandIn.h"

#include "platform/config/Config.h"
#include "platform/forms/EventLoop.h"

using namespace platform;
using mainwindow::kBoxPaleYellow;
using mainwindow::kBoxWhite;
using mainwindow::orvaneFrm;

namespace {

class MainWindowTest : public testsupport::FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // Drive c: is mapped to a folder under the fixture's temp path before any form loads; the
        // load test expects the settings window's iPod backup location to read "c:".
        ClearDrives();
        MapDrive("c:", temp / "c");
        // Both addresses use local port 1, so, as the search table notes, a search that runs ends
        // in "No Results Found"; the load test expects the featured browser address to begin with
        // this MakerSiteAddress.
        Config::Instance().Set("MakerSiteAddress", "http://127.0.0.1:1");
        Config::Instance().Set("LyricsServiceAddress", "http://127.0.0.1:1");
        Config::Instance().Set("LyricsServiceAccessCode", "NoServiceHere");
    }
    void TearDown() override {
        // Resetting both form instances drops the windows built by Main(), so the next test loads
        // fresh forms with their initial texts, colours and histories.
        FormInstance<orvaneFrm>::Reset();
        FormInstance<settings::settings>::Reset();
        FormsTest::TearDown();
    }
    orvaneFrm& Main() { return mainwindow::MainWindow(); }

    // The panel in front: the first shown one in stacking order.
    std::string FrontPanel() {
        auto& m = Main();
        // ipodSongsFrame stacks above songsFrame, which stacks above featuredFrame (see the
        // stacking-order test), so the checks run front to back; lyricsFrame stacks above
        // SearchResults, so a shown lyricsFrame means "lyrics".
        if (m.ipodSongsFrame.Visible()) {
            return "songs";
        }
        if (m.songsFrame.Visible()) {
            return m.lyricsFrame.Visible() ? "lyrics" : "results";
        }
        return m.featuredFrame.Visible() ? "featured" : "none";
    }
    // Appends one word and a blank for each bold label, so one bold tab gives e.g. "search ", two
    // give "featured search ", and none gives "".
    std::string BoldTab() {
        auto& m = Main();
        std::string bold;
        bold += m.songsLbl.FontBold() ? "songs " : "";
        bold += m.featuredLbl.FontBold() ? "featured " : "";
        bold += m.searchLbl.FontBold() ? "search " : "";
        return bold;
    }
};

} // namespace

// After load the featured browser is at MakerSiteAddress plus the lyrics path and a version query,
// the featured tab is bold, and both boxes hold their placeholder words.
TEST_F(MainWindowTest, load_featuredPageInFrontAndPointedAtVersion) {
    auto& m = Main();
    EXPECT_EQ(m.featuredBrowser.LocationURL(),
              "http://127.0.0.1:1/orvane/lyrics/?version=2.2+RDQxx01");
    EXPECT_EQ(FrontPanel(), "featured");
    EXPECT_EQ(BoldTab(), "featured ");
    EXPECT_EQ(m.artistSearch.Text(), "Artist");
    EXPECT_EQ(m.titleSearch.Text(), "Title");
    EXPECT_EQ(m.SearchResults.Count(), 0);
    EXPECT_EQ(dialogs.Count(), 0u); // no relay: nothing shown
    EXPECT_EQ(settings::SettingsWindow().ipodlocationbackup.Text(), "c:");
}

TEST_F(MainWindowTest, stackingOrder_frontToBack) {
    auto& m = Main();
    // ZOrder lists controls back to front, so a larger index means nearer the front; pos gives the
    // index, or the list size for a control not in it.
    const auto& z = m.ZOrder(); // back to front
    auto pos = [&](const Control& c) { return std::find(z.begin(), z.end(), &c) - z.begin(); };
    EXPECT_GT(pos(m.ipodSongsFrame), pos(m.songsFrame));
    EXPECT_GT(pos(m.songsFrame), pos(m.featuredFrame));
    EXPECT_GT(pos(m.lyricsFrame), pos(m.SearchResults));
    EXPECT_GT(pos(m.searchPic), pos(m.Frame2));
}

// Before any search the search tab only bolds its label and paints both boxes pale yellow;
// featured stays in front because there are no results to show.
TEST_F(MainWindowTest, searchTabBeforeAnySearch_boxesYellowPanelUnchanged) {
    auto& m = Main();
    m.searchLbl.Click();
    EXPECT_EQ(FrontPanel(), "featured");
    EXPECT_EQ(BoldTab(), "search ");
    EXPECT_EQ(m.artistSearch.BackColor(), kBoxPaleYellow);
    EXPECT_EQ(m.titleSearch.BackColor(), kBoxPaleYellow);
    m.featuredLbl.Click();
    EXPECT_EQ(FrontPanel(), "featured");
    EXPECT_EQ(BoldTab(), "featured ");
}

namespace {
// One row of the search-check table: the two box texts, the back colours expected after clicking
// search, and whether the search ran.
struct CheckCase {
    const char* name;
    std::string artist;
    std::string title;
    platform::Color artistColor;
    platform::Color titleColor;
    bool searched;
};
} // namespace

TEST_F(MainWindowTest, searchChecks_table) {
    // Per the rows, a search runs only when the title is real and the artist is not the "Artist"
    // placeholder; an empty artist still searches. For example, "" with "Rainfall" paints the
    // artist box yellow yet runs once.
    const std::vector<CheckCase> cases = {
        {"artist placeholder", "Artist", "Rainfall", kBoxPaleYellow, kBoxWhite, false},
        {"both empty", "", "", kBoxPaleYellow, kBoxPaleYellow, false},
        {"empty artist searches", "", "Rainfall", kBoxPaleYellow, kBoxWhite, true},
        {"title placeholder", "Band", "Title", kBoxWhite, kBoxPaleYellow, false},
        {"title empty", "Band", "", kBoxWhite, kBoxPaleYellow, false},
        {"both filled", "Band", "Song", kBoxWhite, kBoxWhite, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row rebuilds the window and clears the recorded dialogs, so colours, history
        // entries and dialog counts from an earlier row cannot carry over.
        FormInstance<orvaneFrm>::Reset();
        dialogs.Clear();
        auto& m = Main();
        m.titleSearch.SetBackColor(kBoxWhite); // as at start
        m.artistSearch.SetText(c.artist);
        m.titleSearch.SetText(c.title);
        m.searchCmd.Click();
        EXPECT_EQ(m.artistSearch.BackColor(), c.artistColor);
        EXPECT_EQ(m.titleSearch.BackColor(), c.titleColor);
        // A search that ran (against no service) ends in "No Results Found" and the history.
        EXPECT_EQ(dialogs.CountTitled("No Results Found"), c.searched ? 1u : 0u);
        // A search that ran adds one history entry to each box; a refused one adds none.
        EXPECT_EQ(m.artistSearch.ListCount(), c.searched ? 1 : 0);
        EXPECT_EQ(m.titleSearch.ListCount(), c.searched ? 1 : 0);
    }
}

// Key code 65 does nothing, while 13 (Enter) in either box runs a search, so two Enters give two
// "No Results Found" boxes and two history entries in each box.
TEST_F(MainWindowTest, enterKey_searches_otherKeysDoNot) {
    auto& m = Main();
    m.artistSearch.SetText("Band");
    m.titleSearch.SetText("Song");
    m.artistSearch.UserKeyDown(65);
    EXPECT_EQ(dialogs.Count(), 0u);
    m.titleSearch.UserKeyDown(13);
    m.artistSearch.UserKeyDown(13);
    EXPECT_EQ(dialogs.CountTitled("No Results Found"), 2u);
    // History: every search appends both texts, without de-duplication.
    EXPECT_EQ(m.artistSearch.Items(), (std::vector<std::string>{"Band", "Band"}));
    EXPECT_EQ(m.titleSearch.Items(), (std::vector<std::string>{"Song", "Song"}));
    // With no results loaded, the search mini logo only shows a "No Search Results" box.
    m.searchMiniLogo.Click();
    EXPECT_EQ(dialogs.CountTitled("No Search Results"), 1u);
}

// The iTunes logo works without lyrics: itunesbrowser2 goes to itunes.php with empty artist and
// song values, and an "iTunes Link Request" box is shown.
TEST_F(MainWindowTest, itunesLink_goesOutEvenWithoutLyrics) {
    auto& m = Main();
    m.itunesMiniLogo.Click();
    EXPECT_EQ(m.itunesbrowser2.LocationURL(),
              "http://127.0.0.1:1/orvane/lyrics/itunes.php?artist=&song=");
    EXPECT_EQ(dialogs.CountTitled("iTunes Link Request"), 1u);
}

// site.Configure() runs after the base SetUp, so it comes after the port-1 addresses are set; its
// request log records what the window asked the site for.
class MainWindowServiceTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        site.Configure();
    }
    testsupport::StandIn site;
};

// One search gives one row, with the artist as the text, the title in the first sub-item and one
// id in webResults. Double-clicking the row fetches the lyrics, puts Artist and Title header lines
// before them, ends the text with two CRLFs, and sends itunesBrowser to count.php with the
// URL-encoded artist, title and id.
TEST_F(MainWindowServiceTest, searchThenDoubleClick_showsLyricsWithHeaderAndReportsView) {
    auto& m = Main();
    m.artistSearch.SetText("Traditional");
    m.titleSearch.SetText("Swing");
    m.searchCmd.Click();
    ASSERT_EQ(m.SearchResults.Count(), 1);
    EXPECT_EQ(m.SearchResults.Item(0).text, "Traditional");
    // The comma and the blank after it vanish on the way through the temporary file.
    EXPECT_EQ(m.SearchResults.Item(0).subItems.at(0), "Swing LowSweet Chariot");
    EXPECT_EQ(m.webResults.ListCount(), 1);
    EXPECT_EQ(FrontPanel(), "results");
    EXPECT_EQ(BoldTab(), "search ");

    m.SearchResults.UserDoubleClick(0);
    EXPECT_EQ(FrontPanel(), "lyrics");
    EXPECT_EQ(m.songName.Text(), "Swing Low, Sweet Chariot"); // the lyrics reply keeps it
    EXPECT_EQ(m.lyrics.Text().rfind("Artist: Traditional\r\nTitle: Swing Low, Sweet Chariot\r\n"
                                    "\r\nSwing low, sweet chariot,\r\n",
                                    0),
              0u);
    EXPECT_EQ(m.lyrics.Text().substr(m.lyrics.Text().size() - 4), "\r\n\r\n");
    EXPECT_EQ(m.downloadStatus.Caption(), "Click on the iPod to download these lyrics");
    EXPECT_TRUE(m.downloadStatus.FontBold());
    EXPECT_EQ(m.downloadStatus.ForeColor(), mainwindow::kStatusBlue);
    EXPECT_EQ(m.itunesBrowser.LocationURL(),
              site.BaseAddress() +
                  "/orvane/lyrics/count.php?artist=Traditional&title=Swing%20Low%2C%20Sweet%"
                  "20Chariot&code=sw1%20"); // the id as the search reply gave it, with its blank

    // Back to the list, and the search tab brings the lyrics view back.
    m.searchMiniLogo.Click();
    EXPECT_EQ(FrontPanel(), "results");
    // Switching to featured and back with the picture tabs brings the results panel back, and the
    // artist box is white because it holds real text.
    m.featuredPic.Click();
    EXPECT_EQ(FrontPanel(), "featured");
    m.searchPic.Click();
    EXPECT_EQ(FrontPanel(), "results");
    EXPECT_EQ(m.artistSearch.BackColor(), kBoxWhite);
}

// Double-clicking row 2 fetches the third webResults entry: the first request logged after
// ClearLog carries hid= with that entry URL-encoded, so rows and ids line up by index.
TEST_F(MainWindowServiceTest, doubleClickThirdRow_fetchesThirdId) {
    auto& m = Main();
    m.artistSearch.SetText("Traditional");
    m.titleSearch.SetText("a");
    m.searchCmd.Click();
    ASSERT_GE(m.SearchResults.Count(), 3);
    site.ClearLog();
    m.SearchResults.UserDoubleClick(2);
    const auto log = site.RequestLog();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log[0].find("hid=" + mainwindow::UrlEncode(m.webResults.List(2))), std::string::npos);
}

// rawLyrics keeps U+2019 from the fetched text, but the shown lyrics contain neither it nor
// U+00C2.
TEST_F(MainWindowServiceTest, lyricWithByte146_isShownWithoutIt) {
    auto& m = Main();
    m.FetchAndShowLyrics("al9", "x");
    EXPECT_NE(m.rawLyrics.Text().find("\u2019"), std::string::npos);
    EXPECT_EQ(m.lyrics.Text().find("\u2019"), std::string::npos);
    EXPECT_EQ(m.lyrics.Text().find("\u00c2"), std::string::npos);
}

// An unknown id brings one critical "Unable to obtain lyrics" box, leaves the lyrics empty and
// keeps the featured panel in front.
TEST_F(MainWindowServiceTest, notFoundLyrics_messageAndEmptyText) {
    auto& m = Main();
    m.FetchAndShowLyrics("zz9", "x");
    ASSERT_EQ(dialogs.CountTitled("Unable to obtain lyrics"), 1u);
    EXPECT_EQ(dialogs.Shown()[0].icon, MsgIcon::Critical);
    EXPECT_EQ(m.lyrics.Text(), "");
    EXPECT_EQ(FrontPanel(), "featured");
}
