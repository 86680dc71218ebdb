// The "Songs on iPod" page through the real windows offscreen: the demo iPod (made by the
// demo tool) listed, three songs checked with the mouse on their check boxes, the sync
// picture clicked, the boxes answered, and three notes found on the iPod; and the page drawn
// whole in front of a lyrics view that is still open behind it.
#include "MainWindowGuiTest.h"

#include "gui/QtFrontEnd.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/config/Config.h"
#include "platform/forms/Form.h"
#include "platform/shell/Shell.h"
#include "settings/settings.h"
#include "support/StandIn.h"

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace platform;
using gui::WidgetOf;

namespace guitest {
namespace {

class SongListTest : public MainWindowGuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        SetInstanceLockFolder(temp / "locks");
        ASSERT_NO_FATAL_FAILURE(MakeDemoIPod());
        UseIPodAndStandIn();
        CopyProgramPictures();
    }

    // Answers the next message box with its OK or Yes button, keeping its title.
    void Answer(QMessageBox::StandardButton button, std::vector<std::string>& titles,
                std::function<void()> then = {}) {
        OnNextModal([button, &titles, then = std::move(then)](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            titles.push_back(box->windowTitle().toStdString());
            if (then) {
                then();
            }
            box->button(button)->click();
        });
    }

    // Clicks "Songs on iPod", answers its question with Yes (its title kept) and waits until
    // the list shows the demo iPod's twenty songs.
    QTreeView* ListDemoSongs(std::vector<std::string>& titles) {
        auto& m = mainwindow::MainWindow();
        Answer(QMessageBox::Yes, titles);
        Click(WidgetOf(m.songsPic));
        auto* list = qobject_cast<QTreeView*>(WidgetOf(m.ipodSongs));
        EXPECT_NE(list, nullptr);
        if (list != nullptr) {
            EXPECT_TRUE(WaitUntil([&] { return list->model()->rowCount() == 20; }));
        }
        return list;
    }
};

} // namespace

TEST_F(SongListTest, demoIPod_threeRowsCheckedWithMouse_syncWritesThreeNotes) {
    auto& m = mainwindow::MainWindow();
    m.Show();
    ASSERT_TRUE(WaitUntil([&] { return gui::WindowOf(m) != nullptr; }));

    std::vector<std::string> titles;
    // The rows as the list shows them.
    auto* list = ListDemoSongs(titles);
    ASSERT_TRUE(list != nullptr && list->model()->rowCount() == 20);
    EXPECT_EQ(m.ipodSongs.Count(), 20);
    EXPECT_EQ(titles, std::vector<std::string>{"Get Songs Off iPod"});
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QString("Title"));
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), QString("Artist"));
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), QString("Swing Low, Sweet Chariot"));
    // Amazing Grace, Swing Low, Sweet Chariot and Auld Lang Syne.
    for (const int row : {0, 1, 3}) {
        Click(list->viewport(), CheckBoxCentre(*list, row));
        EXPECT_EQ(CheckOf(*list, row), Qt::Checked) << row;
    }
    EXPECT_EQ(m.syncListAddress.ListCount(), 3);
    EXPECT_EQ(CheckOf(*list, 2), Qt::Unchecked);
    ASSERT_TRUE(WaitUntil(
        [&] { return m.ipodsongscount.Caption() == "20 songs found on your iPod, 3 selected."; }));
    Pump(100);
    if (const char* dir = std::getenv("ORVANE_PICTURES_DIR")) {
        gui::SaveWindowPicture(m, (std::filesystem::path(dir) / "song-list.png").string());
    }

    // The notice of the batch, then the new lyrics root's notice.
    Answer(QMessageBox::Ok, titles, [&] { Answer(QMessageBox::Ok, titles); });
    Click(WidgetOf(m.iPodMiniBoxSyncList));
    const auto notes = ipod / "Notes" / "Lyrics";
    ASSERT_TRUE(WaitUntil(
        [&] { return std::filesystem::exists(notes / "Robert Burns" / "Auld Lang Syne.txt"); }));
    EXPECT_TRUE(std::filesystem::exists(notes / "John Newton" / "Amazing Grace.txt"));
    EXPECT_TRUE(std::filesystem::exists(notes / "Traditional" / "Swing Low, Sweet Chariot.txt"));
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Get Songs Off iPod", "Syncing Begining", "Orvane"}));
    EXPECT_EQ(m.syncStatus.Caption(), "Downloaded Auld Lang Syne by Robert Burns to your iPod.");
    for (const int row : {0, 1, 3}) {
        EXPECT_EQ(CheckOf(*list, row), Qt::Unchecked) << row;
    }
}
TEST_F(SongListTest, songPageAfterALyricWasShown_hidesTheLyricsViewBehindIt) {
    auto& m = mainwindow::MainWindow();
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());

    // A lyric shown: the lyrics view with its status line and its three small pictures.
    Retype(WidgetOf(m.artistSearch), "Traditional");
    Key(Qt::Key_Tab);
    Type("Shenandoah");
    Key(Qt::Key_Return, QStringLiteral("\r"));
    auto* hits = qobject_cast<QTreeView*>(WidgetOf(m.SearchResults));
    ASSERT_NE(hits, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return hits->model()->rowCount() == 1; }));
    DoubleClick(hits->viewport(), hits->visualRect(hits->model()->index(0, 1)).center());
    ASSERT_TRUE(WaitUntil([&] { return !m.downloadStatus.Caption().empty(); }));

    // The song page in front of it.
    std::vector<std::string> titles;
    auto* list = ListDemoSongs(titles);
    ASSERT_TRUE(list != nullptr && list->model()->rowCount() == 20);
    Pump(100);
    QWidget* page = WidgetOf(m.ipodSongsFrame);
    ASSERT_TRUE(page->isVisible());
    // The lyrics view is still open behind the page, over the same place.
    ASSERT_TRUE(WidgetOf(m.downloadStatus)->isVisible());
    ASSERT_TRUE(WidgetOf(m.iPodMiniBox)->isVisible());
    EXPECT_EQ(WidgetOf(m.lyricsFrame)->mapTo(gui::WindowOf(m), QPoint(0, 0)), page->pos());

    // The window shows the page exactly as the page draws itself, its bottom strip (where the
    // lyrics view's status line and pictures lie) included.
    const QImage window = gui::WindowOf(m)->grab().toImage();
    const QImage alone = page->grab().toImage();
    const QRect area = page->geometry();
    int differing = 0;
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            differing += window.pixel(area.left() + x, area.top() + y) != alone.pixel(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
    // Where the lyrics view's search and iTunes pictures lie, the page's own colour.
    for (const Control* hidden : {static_cast<const Control*>(&m.searchMiniLogo),
                                  static_cast<const Control*>(&m.itunesMiniLogo)}) {
        SCOPED_TRACE(hidden->Name());
        const QWidget* widget = WidgetOf(*hidden);
        const QRect drawn(widget->mapTo(gui::WindowOf(m), QPoint(0, 0)), widget->size());
        for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
            for (int x = drawn.left(); x <= drawn.right(); ++x) {
                ASSERT_EQ(window.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
            }
        }
    }
}

} // namespace guitest
