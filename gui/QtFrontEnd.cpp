/*
 * Owns the QApplication, the dialogs and the loop driver, and plugs them into the platform as its
 * form observer, dialogs and loop backend. It keeps one window per shown form, keyed by the form's
 * address. A form shown for the first time gets a new FormWindow, and later shows resync it.
 * Unloading or destroying a form takes its window out of the map. Unloading also schedules a check
 * that quits Qt's loop once no window, timer, poller or posted event is left. The front end in use
 * is held in one static for the free WindowOf and WidgetOf.
 */
#include "gui/QtFrontEnd.h"

#include "gui/FormWindow.h"
#include "gui/Guard.h"
#include "gui/LoopDriver.h"
#include "gui/QtDialogs.h"
#include "platform/App.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"

#include <QApplication>
#include <QTimer>

namespace gui {
namespace {
QtFrontEnd*& CurrentFrontEnd() {
    static QtFrontEnd* current = nullptr;
    return current;
}
} // namespace

// argc_ is a member because QApplication keeps a reference to the argc it is given, which must
// stay valid while it lives.
QtFrontEnd::QtFrontEnd(int argc, char** argv)
    : argc_(argc), app_(std::make_unique<QApplication>(argc_, argv)),
      dialogs_(std::make_unique<QtDialogs>()), driver_(std::make_unique<LoopDriver>()) {
    // Windows come and go with their forms; the program ends through End, or when nothing
    // of it is left (Run).
    QApplication::setQuitOnLastWindowClosed(false);
    CurrentFrontEnd() = this;
    Install();
    // The end hook is registered once per process. At the end it asks Current instead of capturing
    // this, so it reaches whichever front end is in use then.
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        // Static objects destroyed on the way out must not reach a half-gone Qt.
        platform::AtEnd([] {
            if (QtFrontEnd* frontEnd = QtFrontEnd::Current()) {
                frontEnd->Uninstall();
            }
        });
    }
}

QtFrontEnd::~QtFrontEnd() {
    // The front end is uninstalled first, so the platform stops notifying it while its windows are
    // deleted.
    Uninstall();
    for (auto& [form, window] : windows_) {
        delete window;
    }
    windows_.clear();
    // Windows of forms unloaded last are still waiting for their deferred delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (CurrentFrontEnd() == this) {
        CurrentFrontEnd() = nullptr;
    }
    // The driver and the dialogs go before the QApplication, whose Qt objects they use.
    driver_.reset();
    dialogs_.reset();
    app_.reset();
}

QtFrontEnd* QtFrontEnd::Current() {
    return CurrentFrontEnd();
}

void QtFrontEnd::Install() {
    platform::SetFormObserver(this);
    platform::SetDialogs(dialogs_.get());
    platform::Loop().UseRealClock();
    platform::Loop().SetBackend(driver_.get());
    driver_->Arm();
}

void QtFrontEnd::Uninstall() {
    // Each slot is cleared only while it still holds this front end, so one a test installed in
    // its place is left alone.
    if (platform::CurrentFormObserver() == this) {
        platform::SetFormObserver(nullptr);
    }
    if (&platform::CurrentDialogs() == dialogs_.get()) {
        platform::SetDialogs(nullptr);
    }
    if (platform::Loop().GetBackend() == driver_.get()) {
        platform::Loop().SetBackend(nullptr);
    }
}

int QtFrontEnd::Run() {
    running_ = true;
    driver_->Arm();
    const int code = QApplication::exec();
    running_ = false;
    // An exception kept by Guarded, such as the program's end in tests, is thrown here once the
    // loop has stopped.
    RethrowPending();
    return code;
}

FormWindow* QtFrontEnd::Find(const platform::Form& form) const {
    const auto it = windows_.find(&form);
    return it != windows_.end() ? it->second : nullptr;
}

QWidget* QtFrontEnd::WindowOf(const platform::Form& form) const {
    return Find(form);
}

QWidget* QtFrontEnd::WidgetOf(const platform::Control& control) const {
    FormWindow* window = Find(control.Owner());
    return window != nullptr ? window->WidgetOf(control) : nullptr;
}

void QtFrontEnd::ControlChanged(platform::Control& control) {
    if (FormWindow* window = Find(control.Owner())) {
        window->SyncControl(control);
    }
}

void QtFrontEnd::FormChanged(platform::Form& form) {
    if (FormWindow* window = Find(form)) {
        window->SyncForm();
    }
}

void QtFrontEnd::FormShown(platform::Form& form, bool modal) {
    FormWindow* window = Find(form);
    if (window == nullptr) {
        window = new FormWindow(form);
        windows_[&form] = window;
    } else {
        window->SyncForm();
    }
    if (modal) {
        window->ShowModal();
    } else {
        window->ShowModeless();
    }
}

void QtFrontEnd::FormHidden(platform::Form& form) {
    if (FormWindow* window = Find(form)) {
        window->HideWindow();
    }
}

void QtFrontEnd::Drop(const platform::Form& form) {
    const auto it = windows_.find(&form);
    if (it == windows_.end()) {
        return;
    }
    FormWindow* window = it->second;
    windows_.erase(it);
    // Here the window only leaves the map; what becomes of it is up to Detach.
    window->Detach();
}

void QtFrontEnd::FormUnloading(platform::Form& form) {
    Drop(form);
    EndWhenIdle();
}

void QtFrontEnd::FormDestroyed(platform::Form& form) {
    Drop(form);
}

void QtFrontEnd::EndWhenIdle() {
    // Before Run and after it there is no loop to end.
    if (!running_) {
        return;
    }
    // Looked at once the handler that unloaded the form has returned: the program ends when
    // no window is left and no timer or link is running.
    QTimer::singleShot(0, app_.get(), [this] {
        // running_ is checked again, because Run may have returned before this deferred check
        // fires.
        if (running_ && windows_.empty() && platform::Loop().MsUntilNextTick() < 0 &&
            !platform::Loop().HasPollers() && !platform::Loop().HasPosted()) {
            QApplication::exit(0);
        }
    });
}

QWidget* WindowOf(const platform::Form& form) {
    QtFrontEnd* frontEnd = QtFrontEnd::Current();
    return frontEnd != nullptr ? frontEnd->WindowOf(form) : nullptr;
}

QWidget* WidgetOf(const platform::Control& control) {
    QtFrontEnd* frontEnd = QtFrontEnd::Current();
    return frontEnd != nullptr ? frontEnd->WidgetOf(control) : nullptr;
}

} // namespace gui
