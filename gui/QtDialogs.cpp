#include "gui/QtDialogs.h"

#include "gui/QtText.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>

#include <utility>
#include <vector>

namespace gui {
namespace {
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

QMessageBox::Icon IconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The buttons of a box in their order, each with the answer it gives.
std::vector<std::pair<QMessageBox::StandardButton, MsgResult>> ButtonsOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK:
        return {{QMessageBox::Ok, MsgResult::OK}};
    case MsgButtons::OKCancel:
        return {{QMessageBox::Ok, MsgResult::OK}, {QMessageBox::Cancel, MsgResult::Cancel}};
    case MsgButtons::YesNo:
        return {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}};
    case MsgButtons::YesNoCancel:
        return {{QMessageBox::Yes, MsgResult::Yes},
                {QMessageBox::No, MsgResult::No},
                {QMessageBox::Cancel, MsgResult::Cancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, MsgResult::Abort},
                {QMessageBox::Retry, MsgResult::Retry},
                {QMessageBox::Ignore, MsgResult::Ignore}};
    case MsgButtons::RetryCancel:
        return {{QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Cancel, MsgResult::Cancel}};
    }
    return {{QMessageBox::Ok, MsgResult::OK}};
}

QWidget* OwnerWindow() {
    QWidget* owner = QApplication::activeModalWidget();
    return owner != nullptr ? owner : QApplication::activeWindow();
}
} // namespace

MsgResult QtDialogs::MessageBox(const platform::MessageBoxRequest& request) {
    // On the heap and watched: the box goes with its owner window should the owner's form
    // be unloaded while the box is open.
    QPointer<QMessageBox> box = new QMessageBox(OwnerWindow());
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowTitle(ToQ(request.title));
    // Texts come from files and replies: never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(ToQ(request.text));
    box->setIcon(IconOf(request.icon));
    const auto buttons = ButtonsOf(request.buttons);
    QMessageBox::StandardButtons set;
    for (const auto& b : buttons) {
        set |= b.first;
    }
    box->setStandardButtons(set);
    // The first button is the default, as the program's boxes have it.
    box->setDefaultButton(buttons.front().first);
    box->exec();
    QMessageBox::StandardButton clicked = QMessageBox::NoButton;
    if (box != nullptr) {
        clicked = box->standardButton(box->clickedButton());
        delete box.data();
    }
    for (const auto& b : buttons) {
        if (b.first == clicked) {
            return b.second;
        }
    }
    // Closed without a button (window closed, owner gone, program ending).
    for (const auto& b : buttons) {
        if (b.second == MsgResult::Cancel) {
            return MsgResult::Cancel;
        }
    }
    return platform::DefaultAnswer(request.buttons);
}

std::string QtDialogs::InputBox(const platform::InputBoxRequest& request) {
    QPointer<QInputDialog> dialog = new QInputDialog(OwnerWindow());
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setWindowTitle(ToQ(request.title));
    dialog->setLabelText(ToQ(request.prompt));
    dialog->setTextValue(ToQ(request.defaultText));
    const int result = dialog->exec();
    std::string text;
    if (dialog != nullptr) {
        if (result == QDialog::Accepted) {
            text = FromQ(dialog->textValue());
        }
        delete dialog.data();
    }
    return text;
}

} // namespace gui
