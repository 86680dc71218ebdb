// The batch to MP3 files through the real windows offscreen: the target "MP3" chosen and saved
// in the settings window with the mouse, the demo iPod listed, an AAC song and two MP3 songs
// checked, the sync picture clicked, every box answered with its OK button, the lyrics found
// in the two MP3 files' tags and the AAC song reported as not stored.
#include "MainWindowGuiTest.h"

#include "gui/QtFrontEnd.h"
#include "mainwindow/IPodFolders.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/config/Config.h"
#include "platform/forms/Form.h"
#include "platform/shell/Shell.h"
#include "settings/settings.h"
#include "support/StandIn.h"
#include "tags/clsID3V230Reader.h"
#include "tags/frmTagger.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using namespace platform;
using gui::WidgetOf;
using gui::WindowOf;

namespace guitest {
namespace {

// What a message box showed, and the batch's status line while it was open.
struct SeenBox {
    std::string title;
    std::string text;
    std::string status;
};

class MP3BatchTest : public MainWindowGuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        SetInstanceLockFolder(temp / "locks");
        ASSERT_NO_FATAL_FAILURE(MakeDemoIPod());
        UseIPodAndStandIn();
        CopyProgramPictures();
    }

    // Answers the next count message boxes with a click on their OK or Yes button.
    void AnswerBoxes(int count, std::vector<SeenBox>& seen) {
        if (count == 0) {
            return;
        }
        OnNextModal([this, count, &seen](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            seen.push_back({box->windowTitle().toStdString(), box->text().toStdString(),
                            mainwindow::MainWindow().syncStatus.Caption()});
            if (onBox) {
                onBox(seen.size());
            }
            AnswerBoxes(count - 1, seen);
            QAbstractButton* button = box->button(QMessageBox::Ok);
            if (button == nullptr) {
                button = box->button(QMessageBox::Yes);
            }
            ASSERT_NE(button, nullptr);
            Click(button);
        });
    }

    // Called as each box opens, with the number of boxes seen so far.
    std::function<void(std::size_t)> onBox;

    std::string StoredLyric(const char* file) const {
        tags::clsID3V230Reader reader;
        reader.ReadID3V230Tag((ipod / "iPod_Control" / "Music" / file).string());
        return reader.lyrics();
    }
};

} // namespace

TEST_F(MP3BatchTest, demoIPodWithTargetMP3_lyricsInTheMP3FilesAACSongReportedNotStored) {
    auto& m = mainwindow::MainWindow();
    m.Show();
    ASSERT_TRUE(WaitUntil([&] { return WindowOf(m) != nullptr; }));

    // Settings: the MP3 target, saved.
    std::vector<SeenBox> seen;
    Click(WidgetOf(m.settingsPic));
    auto& s = settings::SettingsWindow();
    ASSERT_TRUE(WaitUntil([&] { return WindowOf(s) != nullptr && WindowOf(s)->isVisible(); }));
    Click(WidgetOf(s.saveMP3));
    AnswerBoxes(1, seen);
    Click(WidgetOf(s.Label17));
    ASSERT_TRUE(WaitUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen[0].title, "Settings Saved");
    WindowOf(s)->close();
    EXPECT_EQ(settings::SettingsWindow().saveLyricsTo.Text(), "MP3");

    // The song list: Frankie and Johnny (an AAC file), Amazing Grace, Swing Low.
    AnswerBoxes(1, seen);
    Click(WidgetOf(m.songsPic));
    auto* list = qobject_cast<QTreeView*>(WidgetOf(m.ipodSongs));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return list->model()->rowCount() == 20; }));
    // The AAC song is the only row of its title: the eleventh.
    const auto aacRows = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                              QString("Frankie and Johnny"), -1, Qt::MatchExactly);
    ASSERT_EQ(aacRows.size(), 1);
    ASSERT_EQ(aacRows[0].row(), 10);
    for (const int row : {10, 0, 1}) {
        Click(list->viewport(), CheckBoxCentre(*list, row));
        EXPECT_EQ(CheckOf(*list, row), Qt::Checked) << row;
    }

    // The notice, then one box per song with its tag text. While the last song's box is open,
    // the song page and the tag form show the song before it (the docs picture).
    seen.clear();
    onBox = [&](std::size_t boxes) {
        const char* dir = std::getenv("ORVANE_PICTURES_DIR");
        if (boxes == 4 && dir != nullptr) {
            Pump(100);
            EXPECT_TRUE(
                gui::SaveWindowsPicture({&m, &tags::TaggerWindow()},
                                        (std::filesystem::path(dir) / "mp3-batch.png").string()));
        }
    };
    AnswerBoxes(4, seen);
    Click(WidgetOf(m.iPodMiniBoxSyncList));
    // The end line says that the AAC song's lyric was not stored.
    const std::string end = "Lyric Download Complete. Not stored: 1 of 3 songs; the last: Frankie "
                            "and Johnny by Traditional; the file has no ID3v2.3 tag.";
    ASSERT_TRUE(WaitUntil([&] { return m.syncStatus.Caption() == end; })) << m.syncStatus.Caption();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].title, "Syncing Begining");
    const std::string disclaimer = mainwindow::LyricsDisclaimer;
    for (std::size_t k = 1; k < 4; ++k) {
        EXPECT_EQ(seen[k].title, "Orvane") << k;
        EXPECT_EQ(seen[k].text.substr(seen[k].text.size() - disclaimer.size()), disclaimer);
    }
    EXPECT_EQ(seen[1].status, "Downloading lyrics to iPod (MP3s)");
    EXPECT_EQ(seen[2].status,
              "Not stored: Frankie and Johnny by Traditional; the file has no ID3v2.3 tag.");
    EXPECT_EQ(seen[3].status, "Downloaded Amazing Grace by John Newton to your iPod.");

    // The tag texts in the two MP3 files (the boxes show them with the tag's CR LF ends).
    const std::string grace = StoredLyric("F00/ORVA.mp3");
    const std::string swing = StoredLyric("F00/ORVB.mp3");
    EXPECT_EQ(grace.rfind("Amazing grace! how sweet the sound\r\n", 0), 0u) << grace;
    EXPECT_EQ(swing.rfind("Swing low, sweet chariot,\r\n", 0), 0u) << swing;
    EXPECT_EQ(grace.substr(grace.size() - disclaimer.size()), disclaimer);
    EXPECT_EQ(StoredLyric("F02/ORVK.m4a"), "");
    EXPECT_FALSE(tags::TaggerWindow().Visible());
    for (const int row : {10, 0, 1}) {
        EXPECT_EQ(CheckOf(*list, row), Qt::Unchecked) << row;
    }
}

} // namespace guitest
