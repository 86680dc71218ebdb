// The tag form through the front end, offscreen: its frames and labelled boxes at their twip
// places, a hand-over as the batch makes it writing the lyric a person typed, its button
// clicked where it is drawn, and its refusal as a Qt message box after which it hides.
#include "GuiTest.h"

#include "gui/QtFrontEnd.h"
#include "platform/config/Config.h"
#include "platform/forms/Form.h"
#include "support/TagFormHandOver.h"
#include "support/TempDir.h"
#include "tags/frmTagger.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <filesystem>

using gui::WidgetOf;
using gui::WindowOf;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace guitest {
using testsupport::HandOver;

namespace {

// An MP3 file: ID3v2.3 tag ("ID3", 3.0, flags 0, size 15) with one TIT2 frame (plain size 5,
// flags 0, encoding 0, "Song"), then four audio bytes.
const std::string kSong("ID3\x03\x00\x00\x00\x00\x00\x0F"
                        "TIT2\x00\x00\x00\x05\x00\x00\x00Song"
                        "\xFF\xFB\x90\x64",
                        29);

class TagFormTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        std::filesystem::create_directories(temp / "ipod" / "Music");
        platform::Config::Instance().Set("Drives", "e:=" + (temp / "ipod").string());
    }
    void TearDown() override {
        platform::FormInstance<tags::frmTagger>::Reset();
        GuiTest::TearDown();
    }
    std::filesystem::path Song(const char* name) const { return temp / "ipod" / "Music" / name; }
};

TEST_F(TagFormTest, show_framesAndLabelledBoxesStandAtTheirTwipPlaces) {
    auto& form = HandOver("", "");
    QWidget* window = WindowOf(form);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString("Form1"));
    EXPECT_EQ(window->size(), QSize(656, 504)); // 9840 x 7560 twips
    auto* v1 = qobject_cast<QGroupBox*>(WidgetOf(form.Frame1));
    auto* v2 = qobject_cast<QGroupBox*>(WidgetOf(form.Frame2));
    ASSERT_NE(v1, nullptr);
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v1->title(), QString("ID3 V1"));
    EXPECT_EQ(v2->title(), QString("ID3 V2"));
    struct Case {
        const platform::Control* control;
        QWidget* parent;
        QRect pixels;
    };
    const std::vector<Case> cases = {
        {&form.Frame1, window, {8, 8, 312, 208}},       {&form.Label1, v1, {8, 22, 88, 17}},
        {&form.artist1, v1, {100, 20, 204, 21}},        {&form.genre1, v1, {100, 176, 204, 21}},
        {&form.Frame2, window, {328, 8, 320, 360}},     {&form.language2, v2, {100, 332, 212, 21}},
        {&form.syncLyrics, window, {8, 224, 312, 104}}, {&form.Command1, window, {8, 368, 81, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->Name());
        ASSERT_NE(WidgetOf(*c.control), nullptr);
        EXPECT_EQ(WidgetOf(*c.control)->geometry(), c.pixels);
        EXPECT_EQ(WidgetOf(*c.control)->parentWidget(), c.parent);
    }
    EXPECT_EQ(qobject_cast<QLabel*>(WidgetOf(form.Label8))->text(), QString("Artist"));
    EXPECT_EQ(qobject_cast<QPushButton*>(WidgetOf(form.Command1))->text(), QString("Command1"));
}

TEST_F(TagFormTest, handOver_writesTheLyricTypedIntoTheBoxAndEmptiesTheBoxes) {
    WriteBytes(Song("a.mp3"), kSong);
    auto& form = HandOver("", "");
    // A person moves into the lyrics box of the active window with Tab and types.
    ASSERT_TRUE(Activate(WindowOf(form)));
    for (int i = 0; i < 40 && QApplication::focusWidget() != WidgetOf(form.syncLyrics); ++i) {
        Key(Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), WidgetOf(form.syncLyrics));
    Type("La la");
    EXPECT_EQ(form.syncLyrics.Text(), "La la");
    form.loadit.SetText("e:\\Music\\a.mp3");
    EXPECT_EQ(ReadBytes(Song("a.mp3")), std::string("ID3\x03\x00\x00\x00\x00\x00\x23"
                                                    "TIT2\x00\x00\x00\x05\x00\x00\x00Song"
                                                    "USLT\x00\x00\x00\x0A\x00\x00\x00"
                                                    "eng\x00La la"
                                                    "\xFF\xFB\x90\x64",
                                                    49));
    EXPECT_EQ(qobject_cast<QLineEdit*>(WidgetOf(form.title2))->text(), QString());
    EXPECT_EQ(qobject_cast<QLineEdit*>(WidgetOf(form.extension))->text(), QString(".mp3"));

    // Command1, clicked where it is drawn, resets the list of temporary files.
    form.TempFileEntry.push_back({"x", true});
    form.TempFileEntry.push_back({"y", true});
    Click(WindowOf(form), WidgetOf(form.Command1)->geometry().center());
    ASSERT_EQ(form.TempFileEntry.size(), 1u);
    EXPECT_EQ(form.TempFileEntry[0].path, "");
}

TEST_F(TagFormTest, capitalExtension_qtMessageBoxThenTheFormHides) {
    WriteBytes(Song("B.MP3"), kSong);
    QString title;
    QString text;
    OnNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    auto& form = HandOver("La", "e:\\Music\\B.MP3");
    EXPECT_EQ(title, QString("Could not download lyrics."));
    EXPECT_TRUE(text.startsWith("The song Song by  couldnt not be written to"));
    EXPECT_FALSE(WindowOf(form)->isVisible());
    EXPECT_EQ(ReadBytes(Song("B.MP3")), kSong);
}

} // namespace
} // namespace guitest
