// The user's clicks, keys, checks and edits sent as Qt events reach the model and its
// handlers; the program's own changes fire no user-only events.
#include "GuiTest.h"
#include "TestForms.h"

#include "gui/QtFrontEnd.h"
#include "platform/Failure.h"
#include "platform/config/Config.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/DriveListBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeView>

#include <filesystem>

using namespace platform;
using gui::WidgetOf;
using gui::WindowOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace guitest {
namespace {

// Each test gets a fresh SampleForm that is loaded, shown and made the active window, so its
// events start empty and keyboard input reaches its controls.
class UserInputTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        form.Load();
        form.Show();
        // ASSERT stops the test here if the window cannot be activated, because the key and focus
        // checks depend on it.
        ASSERT_TRUE(Activate(WindowOf(form)));
    }
    // Clicks on the first column's text of a row of a list view (past its check mark): the
    // row's check mark is then the current one.
    static void ClickRowText(QTreeView* list, int row) {
        // The point is three quarters of the way across the first column's cell, past the check
        // mark at its left edge; for a cell starting at x 20 with width 100, it clicks x 95.
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        Click(list->viewport(), QPoint(rect.left() + rect.width() * 3 / 4, rect.center().y()));
    }
    SampleForm form;
};

// events is cleared between the steps, so the second expectation covers only the double click,
// which fires Click before DblClick.
TEST_F(UserInputTest, label_clickAndDoubleClick_fireClickThenDblClick) {
    Click(WidgetOf(form.title));
    EXPECT_THAT(form.events, ElementsAre("title_Click"));
    form.events.clear();
    DoubleClick(WidgetOf(form.title));
    EXPECT_THAT(form.events, ElementsAre("title_Click", "title_DblClick"));
    EXPECT_EQ(WidgetOf(form.title)->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(UserInputTest, label_releasedOutside_firesNothing) {
    QWidget* title = WidgetOf(form.title);
    // The press is at x 5, inside the label, and the release is at x 500, well past its 1500-twip
    // (100-pixel) width, so the pair counts as no click.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), title->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(title, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(500, 5),
                        title->mapToGlobal(QPointF(500, 5)), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(title, &release);
    EXPECT_THAT(form.events, IsEmpty());
}

TEST_F(UserInputTest, labelInFrame_click_reachesOnlyTheLabel) {
    Click(WidgetOf(form.inner));
    EXPECT_THAT(form.events, ElementsAre("inner_Click"));
    form.events.clear();
    // The panel is 1800 by 1500 twips (120 by 100 pixels), and inner spans y 20 to 40 within it,
    // so y 90 hits bare panel.
    Click(WidgetOf(form.panel), QPoint(5, 90));
    EXPECT_THAT(form.events, ElementsAre("panel_Click"));
}

TEST_F(UserInputTest, checkBox_userClicks_toggleModelAndFireClick) {
    auto* box = qobject_cast<QCheckBox*>(WidgetOf(form.option));
    // x 8 lies on the check indicator at the box's left.
    Click(box, QPoint(8, box->height() / 2));
    EXPECT_EQ(form.option.Value(), 1);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    Click(box, QPoint(8, box->height() / 2));
    EXPECT_EQ(form.option.Value(), 0);
    EXPECT_THAT(form.events, ElementsAre("option_Click:1", "option_Click:0"));
}

TEST_F(UserInputTest, checkBox_longCaption_wrapsAndTogglesOnClick) {
    form.option.SetCaption("Click to set for individual song searches as well. Default is Notes.");
    form.option.Move(150, 750, 1500, 600); // 100 x 40 pixels: two lines at least
    auto* box = qobject_cast<QCheckBox*>(WidgetOf(form.option));
    auto* caption = box->findChild<QLabel*>();
    ASSERT_NE(caption, nullptr);
    EXPECT_TRUE(caption->wordWrap());
    EXPECT_TRUE(box->rect().contains(caption->geometry()));
    EXPECT_EQ(caption->text(), QString::fromStdString(form.option.Caption()));
    // A point ten pixels from the right edge lands on the wrapped caption label, and the click
    // must still toggle the box.
    Click(box, QPoint(box->width() - 10, box->height() / 2));
    EXPECT_EQ(form.option.Value(), 1);
    EXPECT_EQ(box->checkState(), Qt::Checked);
}

// The tick made by the user is undone inside Click, and the widget must end unchecked to match the
// model.
TEST_F(UserInputTest, checkBox_handlerRefusesTick_widgetShowsModel) {
    // A handler that clears the box again, as a refused option does.
    form.option.Click = [this] {
        if (form.option.Value() == 1) {
            form.option.SetValue(0);
        }
    };
    auto* box = qobject_cast<QCheckBox*>(WidgetOf(form.option));
    Click(box, QPoint(8, box->height() / 2));
    EXPECT_EQ(form.option.Value(), 0);
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
}

TEST_F(UserInputTest, textBox_typing_setsTextAndFiresChange) {
    Click(WidgetOf(form.name));
    Key(Qt::Key_A, "a");
    Key(Qt::Key_B, "b");
    EXPECT_EQ(form.name.Text(), "ab");
    EXPECT_THAT(form.events, ElementsAre("name_Change:a", "name_Change:ab"));
}

// Return typed into the multi-line box is stored as CR LF in the model's text.
TEST_F(UserInputTest, multiLineTextBox_typingEnter_storesCrLf) {
    Click(WidgetOf(form.notes));
    Key(Qt::Key_X, "x");
    Key(Qt::Key_Return, "\r");
    Key(Qt::Key_Y, "y");
    EXPECT_EQ(form.notes.Text(), "x\r\ny");
}

// KeyDown receives Windows-style key codes: Return is 13 with shift 0, then Shift is 16 and A is
// 65, both with shift 1.
TEST_F(UserInputTest, comboBox_keys_reachKeyDownWithKeyCodes) {
    auto* combo = qobject_cast<QComboBox*>(WidgetOf(form.artist));
    Click(combo, combo->lineEdit()->geometry().center());
    // The combo box is its line edit's focus proxy: the keyboard's keys arrive there.
    EXPECT_EQ(QApplication::focusWidget(), combo);
    // Clearing here drops anything the focusing click logged.
    form.events.clear();
    Key(Qt::Key_Return, "\r");
    Key(Qt::Key_A, "A", Qt::ShiftModifier);
    // Shift goes down before the letter, as on a real keyboard.
    EXPECT_THAT(form.events,
                ElementsAre("artist_KeyDown:13,0", "artist_KeyDown:16,1", "artist_KeyDown:65,1"));
    // Enter adds nothing to the list; the typed letter went into the text.
    EXPECT_EQ(qobject_cast<QComboBox*>(WidgetOf(form.artist))->count(), 2);
    // The combo started with the text "Artist", so the typed A is appended to it.
    EXPECT_EQ(form.artist.Text(), "ArtistA");
}

TEST_F(UserInputTest, comboBox_itemChosen_setsListIndexAndText) {
    auto* combo = qobject_cast<QComboBox*>(WidgetOf(form.artist));
    Click(combo, combo->lineEdit()->geometry().center());
    form.events.clear();
    // With no item chosen, Down picks item 0 and logs KeyDown 40 before Click.
    Key(Qt::Key_Down);
    EXPECT_EQ(form.artist.ListIndex(), 0);
    EXPECT_EQ(form.artist.Text(), "Nightfall Choir");
    EXPECT_EQ(combo->currentText(), QString("Nightfall Choir"));
    EXPECT_THAT(form.events, ElementsAre("artist_KeyDown:40,0", "artist_Click"));
}

TEST_F(UserInputTest, listView_userCheck_firesItemCheck) {
    auto* songs = qobject_cast<QTreeView*>(WidgetOf(form.songs));
    // The click gives the list focus and makes row 1 current, so Space toggles that row's check;
    // events is cleared afterwards because the click itself logs songs_Click.
    ClickRowText(songs, 1);
    ASSERT_EQ(QApplication::focusWidget(), songs);
    form.events.clear();
    Key(Qt::Key_Space, " ");
    EXPECT_TRUE(form.songs.Item(1).checked);
    EXPECT_THAT(form.events, ElementsAre("songs_ItemCheck:1"));
    Key(Qt::Key_Space, " ");
    EXPECT_FALSE(form.songs.Item(1).checked);
    EXPECT_THAT(form.events, ElementsAre("songs_ItemCheck:1", "songs_ItemCheck:1"));
}

// Checks set by the program, including one on a row added later, show in the widget but fire no
// ItemCheck.
TEST_F(UserInputTest, listView_programCheck_showsMarkWithoutItemCheck) {
    auto* songs = qobject_cast<QTreeView*>(WidgetOf(form.songs));
    form.songs.SetChecked(2, true);
    EXPECT_EQ(CheckOf(*songs, 2), Qt::Checked);
    form.songs.SetChecked(2, false);
    EXPECT_EQ(CheckOf(*songs, 2), Qt::Unchecked);
    form.songs.Add("Fourth");
    form.songs.SetChecked(3, true);
    EXPECT_EQ(CheckOf(*songs, 3), Qt::Checked);
    EXPECT_THAT(form.events, IsEmpty());
}

TEST_F(UserInputTest, listView_handlerUnchecksAgain_widgetFollows) {
    // The handler undoes the user's check, and the widget must follow the model back to unchecked.
    form.songs.ItemCheck = [this](int index) { form.songs.SetChecked(index, false); };
    auto* songs = qobject_cast<QTreeView*>(WidgetOf(form.songs));
    ClickRowText(songs, 0);
    Key(Qt::Key_Space, " ");
    EXPECT_FALSE(form.songs.Item(0).checked);
    EXPECT_EQ(CheckOf(*songs, 0), Qt::Unchecked);
}

TEST_F(UserInputTest, listView_clickAndDoubleClickOnRow_selectAndFire) {
    auto* songs = qobject_cast<QTreeView*>(WidgetOf(form.songs));
    const QRect row = songs->visualRect(songs->model()->index(2, 0));
    const QPoint onText(row.left() + 120, row.center().y());
    Click(songs->viewport(), onText);
    // A single click selects row 2 and fires only Click; the double click afterwards fires Click
    // then DblClick.
    EXPECT_EQ(form.songs.SelectedIndex(), 2);
    EXPECT_THAT(form.events, ElementsAre("songs_Click"));
    form.events.clear();
    DoubleClick(songs->viewport(), onText);
    EXPECT_THAT(form.events, ElementsAre("songs_Click", "songs_DblClick"));
}

TEST_F(UserInputTest, button_click_firesClick) {
    Click(WidgetOf(form.go));
    EXPECT_THAT(form.events, ElementsAre("go_Click"));
}

// A Failure thrown by a handler, here with code 76, appears as a critical message box with its
// text, and the form keeps working: the next click runs the new handler normally.
TEST_F(UserInputTest, handlerFailure_isShownAsCriticalBoxAndProgramGoesOn) {
    form.go.Click = [] { throw Failure("Path not found", 76); };
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The callback is registered before the click because the box is modal and has to be closed
    // from within its own loop.
    OnNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    Click(WidgetOf(form.go));
    EXPECT_EQ(text, QString("Path not found"));
    EXPECT_EQ(icon, QMessageBox::Critical);
    form.go.Click = [this] { form.events.push_back("go_Click"); };
    Click(WidgetOf(form.go));
    EXPECT_THAT(form.events, ElementsAre("go_Click"));
}

TEST_F(UserInputTest, handlerUnloadsForm_clickEndsWithoutTouchingTheForm) {
    // The handler unloads the form while its own button's click is still being handled; the button
    // widget goes only through deferred deletion, so the QPointer turns null once those events are
    // sent.
    form.go.Click = [this] { form.Unload(); };
    QPointer<QWidget> button = WidgetOf(form.go);
    Click(button);
    EXPECT_FALSE(form.Loaded());
    EXPECT_EQ(WindowOf(form), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(button.isNull());
}

// closer unloads the form while MsgBox is still open inside the button's handler; the window must
// survive until the handler returns and then go by deferred deletion.
TEST_F(UserInputTest, formUnloadedUnderHandlersBox_windowGoesOnlyAfterHandlerReturns) {
    // The button's handler shows a box; while it is open a timer unloads the form.
    Timer closer(form, "closer", 20, false);
    closer.Tick = [&] {
        // Disabling first makes the unload run only once, even if the timer would tick again.
        closer.SetEnabled(false);
        form.Unload();
    };
    QPointer<QWidget> window = WindowOf(form);
    bool windowDuringBox = false;
    form.go.Click = [&] {
        closer.SetEnabled(true);
        OnNextModal([&](QWidget* modal) {
            // The check and the OK click run 200 ms after the box opens, and windowDuringBox
            // records whether the window still existed at that moment.
            QTimer::singleShot(200, modal, [&, modal] {
                windowDuringBox = !window.isNull();
                qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
            });
        });
        MsgBox("Delivering", MsgButtons::OK, MsgIcon::Information);
        // This is logged only after MsgBox returns, showing the handler runs to its end even
        // though the form is already unloaded.
        form.events.push_back("go_Click_done");
    };
    Click(WidgetOf(form.go));
    EXPECT_FALSE(form.Loaded());
    EXPECT_TRUE(windowDuringBox);
    EXPECT_THAT(form.events, ElementsAre("go_Click_done"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// A form whose only control is a drive list; its Change logs the drive chosen.
class DriveForm : public Form {
public:
    DriveForm() : Form("DriveForm") {
        drives.Move(0, 0, 1500, 315);
        drives.Change = [this] { changes.push_back(drives.Drive()); };
    }
    DriveListBox drives{*this, "drives"};
    std::vector<std::string> changes;
};

TEST_F(UserInputTest, driveList_userChoice_selectsDriveOrIsRefusedWhenGone) {
    std::filesystem::create_directories(temp / "c");
    std::filesystem::create_directories(temp / "ipod");
    std::filesystem::create_directories(temp / "stick");
    // Drives maps each letter to a directory, with entries separated by semicolons; three entries
    // give three items, with c: first and current.
    Config::Instance().Set("Drives", "c:=" + (temp / "c").string() +
                                         ";e:=" + (temp / "ipod").string() +
                                         ";g:=" + (temp / "stick").string());
    DriveForm drives;
    drives.Load();
    drives.Show();
    // The window's only control has the keyboard once the window is active.
    ASSERT_TRUE(Activate(WindowOf(drives)));
    auto* box = qobject_cast<QComboBox*>(WidgetOf(drives.drives));
    ASSERT_EQ(QApplication::focusWidget(), box);
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), QString("c:"));
    Key(Qt::Key_Down);
    EXPECT_EQ(drives.drives.Drive(), "e:");
    EXPECT_THAT(drives.changes, ElementsAre("e:"));

    // The stick is pulled out: choosing it is refused with the failure's message.
    std::filesystem::remove(temp / "stick");
    QString text;
    OnNextModal([&](QWidget* modal) {
        auto* message = qobject_cast<QMessageBox*>(modal);
        text = message->text();
        message->button(QMessageBox::Ok)->click();
    });
    Key(Qt::Key_Down);
    EXPECT_EQ(text, QString("Device unavailable"));
    // The refusal leaves both the model and the combo on e:, the last drive that was accepted.
    EXPECT_EQ(drives.drives.Drive(), "e:");
    EXPECT_EQ(box->currentText(), QString("e:"));
}

class OptionForm : public Form {
public:
    // Both option buttons sit on the form itself, one container, and notes starts set.
    OptionForm() : Form("OptionForm") {
        notes.Move(0, 0, 1500, 300);
        contacts.Move(0, 300, 1500, 300);
        notes.SetValue(true);
        contacts.Click = [this] { ++contactsClicks; };
    }
    OptionButton notes{*this, "notes"};
    OptionButton contacts{*this, "contacts"};
    int contactsClicks = 0;
};

TEST_F(UserInputTest, optionButton_userChoice_clearsTheOthersOfItsContainer) {
    OptionForm options;
    options.Load();
    options.Show();
    auto* contacts = qobject_cast<QRadioButton*>(WidgetOf(options.contacts));
    // Choosing contacts clears notes in both the model and its widget, and fires contacts' Click
    // exactly once.
    Click(contacts, QPoint(8, contacts->height() / 2));
    EXPECT_TRUE(options.contacts.Value());
    EXPECT_FALSE(options.notes.Value());
    EXPECT_FALSE(qobject_cast<QRadioButton*>(WidgetOf(options.notes))->isChecked());
    EXPECT_EQ(options.contactsClicks, 1);
}

} // namespace
} // namespace guitest
