#include "GuiTest.h"

#include "gui/LinkOpener.h"
#include "gui/QtFrontEnd.h"
#include "platform/forms/Form.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSpontaneKeyEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>

#include <vector>

namespace guitest {

namespace {
// Watches still waiting for a dialog; a test's leftovers must not act on the next test's.
std::vector<QPointer<QTimer>>& Watches() {
    static std::vector<QPointer<QTimer>> watches;
    return watches;
}
} // namespace

void GuiTest::SetUp() {
    // The program's folder is the test's folder itself; the front end brings its own boxes.
    platform_.emplace(temp.Path(), testsupport::ScopedPlatform::Options{
                                       .clock = testsupport::ScopedPlatform::Clock::Real,
                                       .programFolder = temp.Path(),
                                   });
    gui::QtFrontEnd::Current()->Install();
    gui::SetExternalLinkOpener([this](const std::string& link) { openedLinks.push_back(link); });
}

void GuiTest::TearDown() {
    for (const auto& watch : Watches()) {
        delete watch.data();
    }
    Watches().clear();
    gui::SetExternalLinkOpener(nullptr);
    platform::CollectRetiredForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform_.reset();
}

Qt::CheckState GuiTest::CheckOf(const QAbstractItemView& view, int row) {
    return static_cast<Qt::CheckState>(
        view.model()->index(row, 0).data(Qt::CheckStateRole).toInt());
}

QPoint GuiTest::CheckBoxCentre(const QAbstractItemView& view, int row) {
    const QModelIndex index = view.model()->index(row, 0);
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = view.visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    option.checkState = CheckOf(view, row);
    return view.style()
        ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view)
        .center();
}

bool GuiTest::WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void GuiTest::Pump(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

namespace {
// The widget the mouse is over at that point (the deepest child), and the point in it.
QPoint Where(QWidget*& widget, QPoint at) {
    at = at == QPoint(-1, -1) ? widget->rect().center() : at;
    if (QWidget* child = widget->childAt(at)) {
        at = child->mapFrom(widget, at);
        widget = child;
    }
    return at;
}

// Delivered as the platform delivers a real click: spontaneous, so that Qt itself gives the
// focus to the widget clicked.
void Send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(widget, &event);
}
} // namespace

void GuiTest::Click(QWidget* widget, QPoint at) {
    at = Where(widget, at);
    Send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void GuiTest::DoubleClick(QWidget* widget, QPoint at) {
    at = Where(widget, at);
    Send(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
    Send(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    Send(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void GuiTest::Key(int qtKey, const QString& text, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        ADD_FAILURE() << "no widget has the keyboard focus";
        return;
    }
    // As the platform delivers a key: shortcuts first, then the press, spontaneous.
    const auto key = static_cast<Qt::Key>(qtKey);
    QTest::sendKeyEvent(QTest::Press, focus, key, text, modifiers);
    // The press may have moved the focus (Tab); the release goes where the focus is now.
    if (QWidget* now = QApplication::focusWidget()) {
        QTest::sendKeyEvent(QTest::Release, now, key, text, modifiers);
    }
}

void GuiTest::Type(const QString& text) {
    for (const QChar c : text) {
        int key = c.toUpper().unicode();
        if (c == QLatin1Char(' ')) {
            key = Qt::Key_Space;
        }
        Key(key, QString(c), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
    }
}

bool GuiTest::Activate(QWidget* window) {
    window->raise();
    window->activateWindow();
    return WaitUntil([window] { return window->isActiveWindow(); });
}

void GuiTest::OnNextModal(std::function<void(QWidget*)> action) {
    auto* poll = new QTimer(QCoreApplication::instance());
    Watches().emplace_back(poll);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, action = std::move(action)] {
        // Dialogs only: a modal form's window is modal too.
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            action(modal);
        }
    });
    poll->start();
}

} // namespace guitest
