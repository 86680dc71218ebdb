// The "Songs on iPod" page through the real windows offscreen: the demo iPod (made by the
// demo tool) listed, three songs checked with the mouse on their check boxes, the sync
// picture clicked, the boxes answered, and three notes found on the iPod.
#include "GuiTest.h"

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

class SongListTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        SetInstanceLockFolder(temp / "locks");
        const char* bin = std::getenv("ORVANE_BIN_DIR");
        const auto tool =
            std::filesystem::path(bin != nullptr ? bin : ".") / "bin" / "orvane-demo-ipod";
        ipod = temp / "ipod";
        const std::string command = "'" + tool.string() + "' '" + ipod.string() + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::filesystem::create_directories(temp / "c");
        Config::Instance().Set("Drives", "c:=" + (temp / "c").string() + ";e:=" + ipod.string());
        testsupport::WriteBytes(
            temp / "settings.set",
            "TextBox\r\nsaveLyricsTo\r\nStartText\r\nNotes\r\nEndText\r\n|<->|\r\n"
            "TextBox\r\nusesame\r\nStartText\r\nNo\r\nEndText\r\n|<->|\r\n"
            "TextBox\r\nipodlocationbackup\r\nStartText\r\ne:\r\nEndText\r\n|<->|\r\n");
        site = std::make_unique<testsupport::StandIn>();
        site->Configure();
        if (bin != nullptr) { // the program's pictures, as they lie beside the program
            std::error_code ec;
            for (const auto& e :
                 std::filesystem::directory_iterator(std::filesystem::path(bin) / "bin", ec)) {
                if (e.path().extension() == ".png") {
                    std::filesystem::copy_file(e.path(), temp.Path() / e.path().filename(), ec);
                }
            }
        }
    }
    void TearDown() override {
        FormInstance<mainwindow::orvaneFrm>::Reset();
        FormInstance<settings::settings>::Reset();
        site.reset();
        GuiTest::TearDown();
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

    std::filesystem::path ipod;
    std::unique_ptr<testsupport::StandIn> site;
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
