/*
 * Forms keep their controls in registration order and, separately, in stacking order, and report
 * each visible change to the current FormObserver when one is set. Load offers every Timer control
 * to the loop and runs Form_Load inside a HandlerScope. Unload runs Form_Unload, which may cancel,
 * then hides the form, removes its timers, tells the observer and calls dropInstance_, which
 * FormInstance sets to hand the object to RetireForm. Retired forms wait in a static list until a
 * posted collection finds HandlerDepth at zero.
 */
#include "platform/forms/Form.h"

#include "platform/forms/EventLoop.h"
#include "platform/forms/Timer.h"

#include <algorithm>

namespace platform {
namespace {
std::vector<std::unique_ptr<Form>>& Retired() {
    static std::vector<std::unique_ptr<Form>> forms;
    return forms;
}
void Notify(const std::function<void(FormObserver&)>& f) {
    if (auto* o = CurrentFormObserver()) {
        f(*o);
    }
}
} // namespace

void RetireForm(std::unique_ptr<Form> form) {
    Retired().push_back(std::move(form));
    // Deleted on the loop's next turn, when the handler that unloaded it has returned.
    Loop().Post([] { CollectRetiredForms(); });
}

void CollectRetiredForms() {
    if (HandlerDepth() > 0) {
        // A handler of a retired form may still be running below a modal box: wait.
        Loop().Post([] { CollectRetiredForms(); });
        return;
    }
    // Clearing the list destroys every retired form at once, and each destructor sends
    // FormDestroyed to the observer.
    Retired().clear();
}

Form::Form(std::string name) : name_(std::move(name)) {}

Form::~Form() {
    Notify([&](FormObserver& o) { o.FormDestroyed(*this); });
}

void Form::Register(Control* control) {
    controls_.push_back(control);
    zorder_.push_back(control);
}

void Form::Unregister(Control* control) {
    std::erase(controls_, control);
    std::erase(zorder_, control);
}

// The control moves to the end of zorder_, the front; controls_ keeps its order.
void Form::BringToFront(Control& control) {
    std::erase(zorder_, &control);
    zorder_.push_back(&control);
    Notify([&](FormObserver& o) { o.FormChanged(*this); });
}

void Form::SetCaption(const std::string& caption) {
    caption_ = caption;
    Notify([&](FormObserver& o) { o.FormChanged(*this); });
}

void Form::SetClientSize(int width, int height) {
    width_ = width;
    height_ = height;
    Notify([&](FormObserver& o) { o.FormChanged(*this); });
}

void Form::SetWidth(int width) {
    SetClientSize(width, height_);
}

void Form::SetBackColor(Color c) {
    backColor_ = c;
    Notify([&](FormObserver& o) { o.FormChanged(*this); });
}

void Form::SetPicture(const std::string& p) {
    picture_ = p;
    Notify([&](FormObserver& o) { o.FormChanged(*this); });
}

// Each timer control is offered to the loop before Form_Load runs, and the loop lists only those
// that are running.
void Form::Load() {
    loaded_ = true;
    for (Control* c : controls_) {
        if (c->Kind() == ControlKind::Timer) {
            Loop().TimerStateChanged(static_cast<Timer&>(*c));
        }
    }
    HandlerScope scope;
    Form_Load();
}

void Form::Show(bool modal) {
    visible_ = true;
    Notify([&](FormObserver& o) { o.FormShown(*this, modal); });
}

// Hiding a form that is already hidden notifies nothing.
void Form::Hide() {
    if (visible_) {
        visible_ = false;
        Notify([&](FormObserver& o) { o.FormHidden(*this); });
    }
}

void Form::Unload() {
    if (!loaded_) {
        return;
    }
    // cancel starts at 0, so Form_Unload must set it non-zero to keep the window; the form then
    // stays loaded and visible, with its timers running.
    int cancel = 0;
    {
        HandlerScope scope;
        Form_Unload(cancel);
    }
    if (cancel != 0) {
        return;
    }
    Hide();
    loaded_ = false;
    for (Control* c : controls_) {
        if (c->Kind() == ControlKind::Timer) {
            Loop().TimerGone(static_cast<Timer&>(*c));
        }
    }
    Notify([&](FormObserver& o) { o.FormUnloading(*this); });
    // The drop acts on whatever FormInstance holds now, not on this object, so it is emptied
    // before the call: a later Unload of this retired object cannot retire a fresh instance made
    // after it.
    if (dropInstance_) {
        auto drop = std::move(dropInstance_);
        drop();
    }
}

} // namespace platform
