// The real windows offscreen against the stand-in service: a search typed through Qt events,
// the lyrics shown, the iPod picture clicked and the note written; and an orvane: link on the
// featured page handed to the real relay, whose lyrics then show.
#include "MainWindowGuiTest.h"

#include "gui/LinkOpener.h"
#include "gui/QtFrontEnd.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/config/Config.h"
#include "platform/dde/LinkChannel.h"
#include "platform/dde/LinkFolder.h"
#include "platform/forms/Form.h"
#include "platform/registry/Registry.h"
#include "settings/settings.h"
#include "support/ScopedEnv.h"
#include "support/StandIn.h"
#include "support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>

using namespace platform;
using gui::WidgetOf;

namespace guitest {
namespace {

class MainWindowSmokeTest : public MainWindowGuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        ipod = temp / "ipod";
        std::filesystem::create_directories(ipod / "iPod_Control" / "iTunes");
        testsupport::WriteBytes(ipod / "iPod_Control" / "iTunes" / "iTunesDB", "");
        std::filesystem::create_directories(ipod / "Notes");
        std::filesystem::create_directories(ipod / "Contacts");
        UseIPodAndStandIn();
        CopyProgramPictures();
    }

    // Saves a picture of a window when ORVANE_PICTURES_DIR names a folder (docs pictures).
    static void Picture(const Form& form, const char* name) {
        if (const char* dir = std::getenv("ORVANE_PICTURES_DIR")) {
            gui::SaveWindowPicture(form, (std::filesystem::path(dir) / name).string());
        }
    }
};

TEST_F(MainWindowSmokeTest, typedSearch_doubleClick_lyricsShown_iPodClickWritesNote) {
    auto& m = mainwindow::MainWindow();
    ASSERT_NO_FATAL_FAILURE(OpenMainWindow());

    // Artist typed, Tab to the title (its placeholder selected whole), title typed, Enter.
    Retype(WidgetOf(m.artistSearch), "Traditional");
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), WidgetOf(m.titleSearch));
    Type("Shenandoah");
    EXPECT_EQ(m.artistSearch.Text(), "Traditional");
    EXPECT_EQ(m.titleSearch.Text(), "Shenandoah");
    Key(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_TRUE(WaitUntil([&] { return m.SearchResults.Count() == 1; }));
    EXPECT_THAT(site->RequestLog(),
                ::testing::Contains(::testing::HasSubstr(
                    "GET /api_search.php?auth=***&artist=Traditional&songtitle=Shenandoah")));

    auto* tree = qobject_cast<QTreeView*>(WidgetOf(m.SearchResults));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return tree->model()->rowCount() == 1; }));
    EXPECT_EQ(tree->model()->index(0, 1).data().toString().toStdString(), "Shenandoah");
    DoubleClick(tree->viewport(), tree->visualRect(tree->model()->index(0, 1)).center());
    ASSERT_TRUE(WaitUntil([&] { return m.lyricsFrame.Visible(); }));
    EXPECT_EQ(m.lyrics.Text().rfind("Artist: Traditional\r\nTitle: Shenandoah\r\n\r\n", 0), 0u);
    QWidget* lyricsWidget = WidgetOf(m.lyrics);
    ASSERT_NE(lyricsWidget, nullptr);
    EXPECT_TRUE(lyricsWidget->isVisible());
    Pump(100);
    Picture(m, "main-window.png");

    // The lyrics root is new: its notice comes first, answered with OK.
    OnNextModal([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_NE(box->text().indexOf(QStringLiteral("Notes section")), -1);
        box->button(QMessageBox::Ok)->click();
    });
    Click(WidgetOf(m.iPodMiniBox));
    ASSERT_TRUE(WaitUntil([&] {
        return std::filesystem::exists(ipod / "Notes" / "Lyrics" / "Traditional" /
                                       "Shenandoah.txt");
    }));
    EXPECT_EQ(m.downloadStatus.Caption(),
              "Shenandoah by Traditional has been downloaded to your iPod's Notes folder.");

    auto& s = settings::SettingsWindow();
    s.Show();
    Pump(100);
    Picture(s, "settings-window.png");
}

TEST_F(MainWindowSmokeTest, frameAndTabBar_sizableWithMinimiseLinesAndArialLabels) {
    auto& m = mainwindow::MainWindow();
    m.Show();
    QWidget* window = gui::WindowOf(m);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), QSize(586, 548)); // 8790 x 8220 twips
    EXPECT_NE(window->minimumSize(), window->maximumSize());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    // The layout does not follow a change of size.
    const QRect search = WidgetOf(m.searchCmd)->geometry();
    window->resize(400, 300);
    EXPECT_EQ(WidgetOf(m.searchCmd)->geometry(), search);

    // The tab bar shows its separator lines where no picture or label lies over them.
    if (std::getenv("ORVANE_BIN_DIR") != nullptr) {
        auto* bar = qobject_cast<QLabel*>(WidgetOf(m.Frame2));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->pixmap().size(), QSize(585, 121));
        const QImage drawn = bar->grab().toImage();
        const QColor barColour(0xE7, 0xF8, 0xFF); // &HFFF8E7
        // Pixels off the bar's colour along a row (y fixed) or a column (x fixed).
        auto marked = [&](int x0, int x1, int y0, int y1) {
            int n = 0;
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    n += drawn.pixelColor(x, y) != barColour ? 1 : 0;
                }
            }
            return n;
        };
        EXPECT_GT(marked(118, 132, 40, 40), 0); // between Featured Lyrics and Songs on iPod
        EXPECT_GT(marked(250, 262, 40, 40), 0); // between Songs on iPod and Search
        EXPECT_GT(marked(60, 60, 84, 94), 0);   // across, under the tab labels
        EXPECT_EQ(marked(136, 160, 40, 40), 0); // the bar's own colour between them
    }

    // Tab labels: Arial 9 (the nearest installed face draws it).
    for (const Control* label :
         {static_cast<const Control*>(&m.featuredLbl), static_cast<const Control*>(&m.songsLbl),
          static_cast<const Control*>(&m.searchLbl), static_cast<const Control*>(&m.Label1)}) {
        SCOPED_TRACE(label->Name());
        const QFont font = WidgetOf(*label)->font();
        ASSERT_FALSE(font.families().isEmpty());
        EXPECT_EQ(font.families().front(), QString("Arial"));
        EXPECT_EQ(font.pointSize(), 9);
    }

    // Tab labels, bold or plain: the whole text shows, centred where the label is placed.
    for (Label* label : {&m.featuredLbl, &m.songsLbl, &m.searchLbl, &m.Label1}) {
        for (const bool bold : {true, false}) {
            SCOPED_TRACE(label->Name() + (bold ? " bold" : " plain"));
            label->SetFontBold(bold);
            auto* widget = qobject_cast<QLabel*>(WidgetOf(*label));
            ASSERT_NE(widget, nullptr);
            const QFontMetrics metrics(widget->font());
            EXPECT_LE(metrics.horizontalAdvance(widget->text()), widget->contentsRect().width());
            const auto& g = label->Geom();
            const int placeCentre = (g.left + g.width / 2) / 15;
            EXPECT_LE(std::abs(widget->geometry().center().x() - placeCentre), 1);
            EXPECT_LE(metrics.height(), widget->height());
        }
    }

    // A long status line is clipped at the label's width, clear of the pictures beside it.
    m.downloadStatus.SetCaption(
        "Shenandoah by Traditional has been downloaded to your iPod's Notes folder, and "
        "then some more words to make it run past the pictures.");
    EXPECT_EQ(WidgetOf(m.downloadStatus)->geometry().right(), 448); // 6735 twips wide
    EXPECT_LT(WidgetOf(m.downloadStatus)->geometry().right(),
              WidgetOf(m.searchMiniLogo)->geometry().left());
}

TEST_F(MainWindowSmokeTest, statusLines_boldTextWithDescenders_drawnWholeInsideTheWindow) {
    auto& m = mainwindow::MainWindow();
    m.Show();
    QWidget* window = gui::WindowOf(m);
    ASSERT_NE(window, nullptr);
    struct Case {
        Label* status;
        Control* page; // the panel that holds it, brought to the front
    };
    for (const Case& c :
         {Case{&m.syncStatus, &m.ipodSongsFrame}, Case{&m.downloadStatus, &m.songsFrame}}) {
        SCOPED_TRACE(c.status->Name());
        m.ipodSongsFrame.SetVisible(c.page == &m.ipodSongsFrame);
        m.songsFrame.SetVisible(c.page == &m.songsFrame);
        m.lyricsFrame.SetVisible(c.page == &m.songsFrame);
        c.status->SetForeColor(mainwindow::kStatusBlue);
        c.status->SetFontBold(true);
        c.status->SetCaption("Not stored: Frankie and Johnny by Traditional; gypsy jq.");
        QWidget* label = WidgetOf(*c.status);
        ASSERT_TRUE(label->isVisible());
        const QRect drawn(label->mapTo(window, QPoint(0, 0)), label->size());
        EXPECT_TRUE(window->rect().contains(drawn)) << drawn.bottom();
        EXPECT_LE(QFontMetrics(label->font()).height(), drawn.height());

        // The lowest row of ink lies above the label's last row: nothing is cut off below.
        const QImage shot = window->grab().toImage();
        int lowestInk = -1;
        for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
            for (int x = drawn.left(); x <= drawn.right(); ++x) {
                if (shot.pixelColor(x, y) != QColor(Qt::white)) {
                    lowestInk = y;
                    break;
                }
            }
        }
        EXPECT_GT(lowestInk, drawn.top());
        EXPECT_LT(lowestInk, drawn.bottom());
    }
}

TEST_F(MainWindowSmokeTest, featuredPageLink_startsRegisteredRelayAndLyricsShow) {
    const auto quarnel = std::filesystem::path(std::getenv("ORVANE_BIN_DIR") != nullptr
                                                   ? std::getenv("ORVANE_BIN_DIR")
                                                   : ".") /
                         "bin" / "quarnel";
    if (!std::filesystem::exists(quarnel)) {
        GTEST_SKIP() << "quarnel is not built";
    }
    // The relay started through the desktop inherits these; the link folder is this test's.
    const auto t = temp.Path().string();
    const testsupport::ScopedEnv linkFolder{"ORVANE_LinkFolder", dde::LinkFolder().string()};
    const testsupport::ScopedEnv script{"ORVANE_DialogScript", t + "/script"};
    const testsupport::ScopedEnv dialogLog{"ORVANE_DialogLog", t + "/dialogs.log"};
    const testsupport::ScopedEnv registryStore{"ORVANE_Registry", t + "/registry"};
    const testsupport::ScopedEnv data{"XDG_DATA_HOME", t + "/xdg-data"};
    const testsupport::ScopedEnv config{"XDG_CONFIG_HOME", t + "/xdg-config"};
    // The relay's notice stays open until the window has linked it, so the relay's short
    // life after it offers the link never decides the test.
    testsupport::WriteBytes(temp / "script", "OK until " + t + "/release\n");
    dde::InstallLinkChannel();
    {
        using namespace platform::registry;
        registry::Key command;
        RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\orvane\\shell\\open\\command",
                     command);
        RegSetValueEx(command, "", "\"" + quarnel.string() + "\" %1");
    }
    gui::SetExternalLinkOpener(nullptr); // the real desktop hand-over

    auto& m = mainwindow::MainWindow();
    m.Show();
    auto* browser = qobject_cast<QTextBrowser*>(WidgetOf(m.featuredBrowser));
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(
        WaitUntil([&] { return browser->toPlainText().contains(QStringLiteral("Amazing")); }));

    // Where the k3x link stands on the page.
    QPoint at;
    for (QTextBlock block = browser->document()->begin(); block.isValid() && at.isNull();
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isAnchor() &&
                fragment.charFormat().anchorHref().contains(QStringLiteral("k3x"))) {
                QTextCursor cursor(browser->document());
                cursor.setPosition(fragment.position() + 1);
                at = browser->cursorRect(cursor).center();
                break;
            }
        }
    }
    ASSERT_FALSE(at.isNull());
    Click(browser->viewport(), at);
    ASSERT_TRUE(WaitUntil([&] { return m.lyricLink.LinkMode() == 1; }));
    testsupport::WriteBytes(temp / "release", "");
    ASSERT_TRUE(WaitUntil([&] { return m.songName.Text() == "Amazing Grace"; }));
    EXPECT_EQ(m.downloadStatus.Caption(), "Click the iPod to download these lyrics");
    EXPECT_TRUE(m.lyricsFrame.Visible());
    // The relay itself showed its notice (answered from the script).
    EXPECT_NE(testsupport::ReadBytes(temp / "dialogs.log").find("Quarnel\tYou have clicked"),
              std::string::npos);
}

} // namespace
} // namespace guitest
