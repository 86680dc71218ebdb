// Message boxes and input boxes as Qt dialogs: icon, buttons, title, text, answers.
#include "GuiTest.h"

#include "platform/App.h"
#include "platform/forms/Dialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

using namespace platform;

namespace guitest {
namespace {

// Fixture for the dialog tests; besides what GuiTest gives, it only adds a guard for the input box
// cases, whose dialogs are driven by real key presses rather than button clicks.
class QtDialogsTest : public GuiTest {
protected:
    // A dialog the keys did not close is closed, so that a failing case does not hang.
    static void CloseIfOpen(QWidget* modal) {
        // qobject_cast gives null for a modal widget that is not a QDialog, so such a widget is
        // left alone; only a dialog still visible is reported and rejected, and rejecting ends its
        // modal run so InputBox can return.
        if (auto* dialog = qobject_cast<QDialog*>(modal);
            dialog != nullptr && dialog->isVisible()) {
            ADD_FAILURE() << "the keys left the dialog open";
            dialog->reject();
        }
    }
};

// One message box case: the platform's button set and icon, what the Qt box must show for them,
// the button the handler clicks, and the MsgResult that click must give back.
struct BoxCase {
    MsgButtons buttons;
    MsgIcon icon;
    QMessageBox::StandardButtons shown;
    // Qt's icon for the platform icon; in the cases Exclamation shows as Warning and None as
    // NoIcon.
    QMessageBox::Icon shownIcon;
    QMessageBox::StandardButton pressed;
    MsgResult answer;
};

// The cases cover every button set listed, with AbortRetryIgnore twice, so that both a Critical
// icon and no icon are checked.
TEST_F(QtDialogsTest, messageBox_eachKind_showsItsButtonsAndIconAndAnswers) {
    const std::vector<BoxCase> cases = {
        {MsgButtons::OK, MsgIcon::Information, QMessageBox::Ok, QMessageBox::Information,
         QMessageBox::Ok, MsgResult::OK},
        {MsgButtons::OKCancel, MsgIcon::Critical, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Critical, QMessageBox::Cancel, MsgResult::Cancel},
        {MsgButtons::YesNo, MsgIcon::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Question, QMessageBox::No, MsgResult::No},
        {MsgButtons::YesNoCancel, MsgIcon::Exclamation,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning,
         QMessageBox::Yes, MsgResult::Yes},
        {MsgButtons::AbortRetryIgnore, MsgIcon::Critical,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Critical,
         QMessageBox::Retry, MsgResult::Retry},
        {MsgButtons::AbortRetryIgnore, MsgIcon::None,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::NoIcon,
         QMessageBox::Ignore, MsgResult::Ignore},
        {MsgButtons::RetryCancel, MsgIcon::Exclamation, QMessageBox::Retry | QMessageBox::Cancel,
         QMessageBox::Warning, QMessageBox::Retry, MsgResult::Retry},
    };
    for (const auto& c : cases) {
        // The trace shows only the button set as a number, so the two AbortRetryIgnore rows carry
        // the same trace.
        SCOPED_TRACE(static_cast<int>(c.buttons));
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        // The handler has to be set before MsgBox is called, because MsgBox does not return until
        // the box closes; it runs while the box is up, so everything it records is in place by the
        // time the checks run.
        OnNextModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            shown = box->standardButtons();
            icon = box->icon();
            title = box->windowTitle();
            text = box->text();
            // The button must be one of the row's shown buttons; clicking it closes the box with
            // that button's answer.
            box->button(c.pressed)->click();
        });
        // The text carries markup and must come back exactly as given, with no tags stripped.
        const MsgResult answer = MsgBox("Line <b>one</b>", c.buttons, c.icon, "iPod found!");
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(icon, c.shownIcon);
        EXPECT_EQ(title, QString("iPod found!"));
        EXPECT_EQ(text, QString("Line <b>one</b>"));
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(QtDialogsTest, messageBox_noTitle_showsProgramTitleAndFirstButtonIsDefault) {
    QString title; // the test's platform scope titles the program "Orvane"
    bool firstIsDefault = false;
    OnNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        title = box->windowTitle();
        // Yes is the first button of YesNo, so it has to be the box's default button.
        firstIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
        box->button(QMessageBox::No)->click();
    });
    // With no title or icon given, the box takes the program's title.
    EXPECT_EQ(MsgBox("Sure?", MsgButtons::YesNo), MsgResult::No);
    EXPECT_EQ(title, QString("Orvane"));
    EXPECT_TRUE(firstIsDefault);
}

TEST_F(QtDialogsTest, inputBox_typedThenEnterOrEscape_giveTextOrEmpty) {
    // The box opens with its text box holding the keyboard and the default text selected:
    // typing replaces it.
    QString label;
    OnNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        label = dialog->labelText();
        EXPECT_EQ(dialog->textValue(), QString("e:"));
        // The dialog is made active so that the typed keys reach its text box; typing "g:"
        // replaces the selected "e:".
        EXPECT_TRUE(Activate(dialog));
        Type("g:");
        // Return accepts the dialog and should close it; CloseIfOpen reports it if it did not.
        Key(Qt::Key_Return, "\r");
        CloseIfOpen(dialog);
    });
    EXPECT_EQ(InputBox("Which drive?", "Drive", "e:"), "g:");
    EXPECT_EQ(label, QString("Which drive?"));

    // Escape cancels, and the answer is empty even though text was typed.
    OnNextModal([](QWidget* modal) {
        EXPECT_TRUE(Activate(modal));
        Type("typed");
        Key(Qt::Key_Escape);
        CloseIfOpen(modal);
    });
    EXPECT_EQ(InputBox("Which drive?", "Drive", "e:"), "");
}

} // namespace
} // namespace guitest
