// The "Songs on iPod" page through the real windows offscreen: the demo iPod (made by the
// demo tool) listed, three songs checked with the mouse on their check boxes, the sync
// picture clicked, the boxes answered, and three notes found on the iPod.
#include "MainWindowGuiTest.h"

#include "gui/QtFrontEnd.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/config/Config.h"
#include "platform/forms/Form.h"
#include "platform/shell/Shell.h"
#include "settings/settings.h"
#include "support/StandIn.h"

#include <QAbstractButton>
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
};

} // namespace

TEST_F(SongListTest, demoIPod_threeRowsCheckedWithMouse_syncWritesThreeNotes) {
    auto& m = mainwindow::MainWindow();
    m.Show();
    ASSERT_TRUE(WaitUntil([&] { return gui::WindowOf(m) != nullptr; }));

    std::vector<std::string> titles;
    Answer(QMessageBox::Yes, titles);
    Click(WidgetOf(m.songsPic));
    auto* list = qobject_cast<QTreeView*>(WidgetOf(m.ipodSongs));
    ASSERT_NE(list, nullptr);
    // The rows as the list shows them.
    ASSERT_TRUE(WaitUntil([&] { return list->model()->rowCount() == 20; }));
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
} // namespace guitest
