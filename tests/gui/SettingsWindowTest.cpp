// The settings window through the front end, offscreen: its controls at their twip places,
// the user's clicks on a target label and on the check box changing the settings, the
// underline following the target, and its messages as Qt message boxes.
#include "GuiTest.h"

#include "gui/QtFrontEnd.h"
#include "platform/config/Config.h"
#include "platform/forms/Form.h"
#include "settings/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <fstream>

using namespace platform;
using gui::WidgetOf;
using gui::WindowOf;

namespace guitest {
namespace {

// Fixture that maps two drive letters onto folders under the test's temp folder, only one of them
// holding the music database.
class SettingsWindowTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // c: gets its own empty folder, so the drive list has a folder without the database.
        std::filesystem::create_directories(temp / "c");
        // e: holds an iPod's music database.
        std::filesystem::create_directories(temp / "ipod" / "iPod_Control" / "iTunes");
        // Creates the database file holding one byte.
        std::ofstream(temp / "ipod" / "iPod_Control" / "iTunes" / "iTunesDB").put('\0');
        // Entries are letter=folder pairs separated by ';'; with these two drives, the location
        // combo box later lists two entries.
        Config::Instance().Set("Drives",
                               "c:=" + (temp / "c").string() + ";e:=" + (temp / "ipod").string());
    }
    void TearDown() override {
        // Drops the settings form instance so that every test starts with a new window.
        FormInstance<settings::settings>::Reset();
        GuiTest::TearDown();
    }

    // Returns the program's single settings form after showing it, so that its widgets exist.
    settings::settings& Shown() {
        auto& window = settings::SettingsWindow();
        window.Show();
        return window;
    }

    // What the next message box showed; the box is answered with its first button.
    struct Box {
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int count = 0;
    };
    // OnNextModal only catches one modal, so each recorded box re-arms the handler after it is
    // answered; count therefore also catches any second box.
    void RecordBoxes(Box& box) {
        OnNextModal([this, &box](QWidget* modal) {
            auto* message = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(message, nullptr);
            ++box.count;
            box.title = message->windowTitle();
            box.text = message->text();
            box.buttons = message->standardButtons();
            box.icon = message->icon();
            // Left open a moment, so that the window's timer ticks under it.
            QTimer::singleShot(100, message, [this, message, &box] {
                // Ok is clicked, which closes the box.
                message->button(QMessageBox::Ok)->click();
                RecordBoxes(box); // a second box would be counted too
            });
        });
    }

    // The check mark sits at the left edge, so the point is 8 pixels in and halfway down; for
    // Check1's 49-pixel height that is (8, 24).
    static QPoint OnCheckMark(QWidget* box) { return {8, box->height() / 2}; }
};

TEST_F(SettingsWindowTest, show_controls_standAtTheirTwipPlaces) {
    auto& w = Shown();
    QWidget* window = WindowOf(w);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString("Orvane - Settings"));
    // At 15 twips per pixel, 5730 / 15 = 382 and 8715 / 15 = 581.
    EXPECT_EQ(window->size(), QSize(382, 581)); // 5730 x 8715 twips
    struct Case {
        const Control* control;
        QRect pixels;
    };
    const std::vector<Case> cases = {
        {&w.Label1, {16, 16, 160, 17}},        {&w.ipodlocation, {16, 36, 177, 21}},
        {&w.Label34, {208, 38, 153, 17}},      {&w.saveNotes, {32, 114, 320, 17}},
        {&w.saveContacts, {32, 134, 320, 17}}, {&w.saveMP3, {32, 154, 320, 17}},
        {&w.Check1, {16, 204, 350, 49}},       {&w.Label17, {16, 268, 160, 20}},
        {&w.lblVersion, {120, 348, 200, 17}},  {&w.Command1, {120, 128, 113, 25}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->Name());
        ASSERT_NE(WidgetOf(*c.control), nullptr);
        EXPECT_EQ(WidgetOf(*c.control)->geometry(), c.pixels);
    }
    // Command1 sits inside Frame1, so its rectangle (120, 128) is relative to the frame, not to
    // the window.
    EXPECT_EQ(WidgetOf(w.Command1)->parentWidget(), WidgetOf(w.Frame1));
    EXPECT_FALSE(WidgetOf(w.saveLyricsTo)->isVisible());
    EXPECT_FALSE(WidgetOf(w.ipodlocationbackup)->isVisible());
    // The timer has no widget at all.
    EXPECT_EQ(WidgetOf(w.Timer1), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(WidgetOf(w.lblVersion))->text(), QString("2.2"));
    EXPECT_EQ(qobject_cast<QComboBox*>(WidgetOf(w.ipodlocation))->count(), 2);
}

TEST_F(SettingsWindowTest, clicks_targetLabelAndCheckBox_changeSettingsAndUnderline) {
    auto& w = Shown();
    auto underlined = [&](const Control& label) { return WidgetOf(label)->font().underline(); };
    EXPECT_EQ(w.saveLyricsTo.Text(), "Notes");
    EXPECT_TRUE(underlined(w.saveNotes));

    // A click on a target label makes it the target and moves the underline to that label alone.
    Click(WidgetOf(w.saveContacts));
    EXPECT_EQ(w.saveLyricsTo.Text(), "Contacts");
    EXPECT_TRUE(underlined(w.saveContacts));
    EXPECT_FALSE(underlined(w.saveNotes));
    EXPECT_FALSE(underlined(w.saveMP3));

    auto* check = qobject_cast<QCheckBox*>(WidgetOf(w.Check1));
    // The value changes at once, but usesame only follows on the window timer's next tick, hence
    // the waits.
    Click(check, OnCheckMark(check));
    EXPECT_EQ(w.Check1.Value(), 1);
    EXPECT_TRUE(WaitUntil([&] { return w.usesame.Text() == "Yes"; })); // the next tick
    Click(check, OnCheckMark(check));
    EXPECT_TRUE(WaitUntil([&] { return w.usesame.Text() == "No"; }));
}

TEST_F(SettingsWindowTest, checkBoxTickedWithMp3Target_oneRefusalAsQtMessageBox) {
    auto& w = Shown();
    Click(WidgetOf(w.saveMP3));
    EXPECT_TRUE(WidgetOf(w.saveMP3)->font().underline());
    Box box;
    RecordBoxes(box);
    auto* check = qobject_cast<QCheckBox*>(WidgetOf(w.Check1));
    Click(check, OnCheckMark(check));
    ASSERT_TRUE(WaitUntil([&] { return box.count == 1; }));
    // The timer ticked many times while the box was open and afterwards, yet count must stay 1:
    // the refusal is shown once, not on every tick.
    Pump(300); // the box was open 100 ms, ticking every 1 ms; then some more ticks
    EXPECT_EQ(box.count, 1);
    EXPECT_EQ(box.title, QString("Can not use this option"));
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_EQ(box.icon, QMessageBox::Information);
    // The refused tick is taken back, both in the control and in the Qt check box.
    EXPECT_EQ(w.Check1.Value(), 0);
    EXPECT_EQ(check->checkState(), Qt::Unchecked);
    EXPECT_EQ(w.usesame.Text(), "No");
}

TEST_F(SettingsWindowTest, determineForMe_click_namesTheIPodDriveInAQtMessageBox) {
    auto& w = Shown();
    Box box;
    RecordBoxes(box);
    // Of the two drives, only e: holds the database, so e: is the drive named and selected.
    Click(WidgetOf(w.Label34));
    ASSERT_TRUE(WaitUntil([&] { return box.count == 1; }));
    EXPECT_EQ(box.title, QString("iPod found!"));
    EXPECT_TRUE(box.text.contains("drive letter e:."));
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(qobject_cast<QComboBox*>(WidgetOf(w.ipodlocation))->currentText(), QString("e:"));
    EXPECT_EQ(w.ipodlocationbackup.Text(), "e:");
}

TEST_F(SettingsWindowTest, saveSettings_click_writesFileAndSaysSo) {
    auto& w = Shown();
    Click(WidgetOf(w.saveContacts));
    Box box;
    RecordBoxes(box);
    // Label17 saves the settings; the file goes to settings.set in the temp folder.
    Click(WidgetOf(w.Label17));
    ASSERT_TRUE(WaitUntil([&] { return box.count == 1; }));
    EXPECT_EQ(box.title, QString("Settings Saved"));
    EXPECT_TRUE(std::filesystem::exists(temp / "settings.set"));
}

TEST_F(SettingsWindowTest, closeWithoutSaving_nextReadGivesStoredTarget) {
    auto& w = Shown();
    Click(WidgetOf(w.saveMP3));
    WindowOf(w)->close();
    // Closing the window destroys the form, so the next SettingsWindow() builds a new one; it
    // reads the stored target, and the unsaved MP3 click is lost.
    EXPECT_FALSE(FormInstance<settings::settings>::Exists());
    EXPECT_EQ(settings::SettingsWindow().saveLyricsTo.Text(), "Notes");
}

} // namespace
} // namespace guitest
