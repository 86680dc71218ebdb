/*
 * Implements the base control: a process-wide front-end observer, a running-handler counter, kind
 * names, and the property setters shared by every control. Each control registers with its owning
 * form when constructed and unregisters when destroyed. Every setter that alters something visible
 * calls Changed, which forwards the control to the installed observer if there is one. Visibility,
 * enabled state, caption, bold, underline and fore colour notify only when their value differs;
 * the other setters always notify.
 */
#include "platform/forms/Control.h"

#include "platform/forms/Form.h"

namespace platform {
namespace {
// A function-local static is zero-initialised before any control can use it, whatever the order of
// static initialisation; returning a reference lets SetFormObserver replace it.
FormObserver*& Observer() {
    static FormObserver* observer = nullptr;
    return observer;
}
} // namespace

// HandlerScope raises and lowers this counter around every handler it wraps, so it is zero only
// when no handler is running.
int& HandlerDepth() {
    static int depth = 0;
    return depth;
}

void SetFormObserver(FormObserver* observer) {
    Observer() = observer;
}
FormObserver* CurrentFormObserver() {
    return Observer();
}

const char* KindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::TextBox:
        return "TextBox";
    case ControlKind::Label:
        return "Label";
    case ControlKind::CheckBox:
        return "CheckBox";
    case ControlKind::OptionButton:
        return "OptionButton";
    case ControlKind::ComboBox:
        return "ComboBox";
    case ControlKind::ListBox:
        return "ListBox";
    case ControlKind::ListView:
        return "ListView";
    case ControlKind::DriveListBox:
        return "DriveListBox";
    case ControlKind::Timer:
        return "Timer";
    case ControlKind::PictureBox:
        return "PictureBox";
    case ControlKind::Frame:
        return "Frame";
    case ControlKind::CommandButton:
        return "CommandButton";
    case ControlKind::WebBrowser:
        return "WebBrowser";
    }
    // Reached only for a value outside the listed enumerators, such as one produced by a cast.
    return "Control";
}

Control::Control(Form& owner, ControlKind kind, std::string name, int index)
    : owner_(owner), kind_(kind), name_(std::move(name)), index_(index) {
    // The form learns of the control in the base constructor, before any derived constructor body
    // runs, so a derived constructor can already rely on its owner knowing it.
    owner_.Register(this);
}

Control::~Control() {
    owner_.Unregister(this);
}

// With no observer installed, as when headless, every change notice does nothing.
void Control::Changed() {
    if (Observer() != nullptr) {
        Observer()->ControlChanged(*this);
    }
}

void Control::Move(int left, int top, int width, int height) {
    geometry_ = {left, top, width, height};
    Changed();
}

void Control::SetWidth(int width) {
    geometry_.width = width;
    Changed();
}

void Control::SetVisible(bool visible) {
    if (visible_ != visible) {
        visible_ = visible;
        Changed();
    }
}

void Control::SetEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        Changed();
    }
}

void Control::SetContainer(Control* container) {
    container_ = container;
    Changed();
}

void Control::SetCaption(const std::string& caption) {
    if (caption_ != caption) {
        caption_ = caption;
        Changed();
    }
}

void Control::SetFontBold(bool bold) {
    if (bold_ != bold) {
        bold_ = bold;
        Changed();
    }
}

void Control::SetFontUnderline(bool underline) {
    if (underline_ != underline) {
        underline_ = underline;
        Changed();
    }
}

void Control::SetFontSize(int points) {
    fontSize_ = points;
    Changed();
}

void Control::SetForeColor(Color c) {
    if (foreColor_ != c) {
        foreColor_ = c;
        Changed();
    }
}

// HasBackColor becomes true even when the colour equals the white default, and no setter resets
// it.
void Control::SetBackColor(Color c) {
    backColor_ = c;
    hasBackColor_ = true;
    Changed();
}

void Control::SetPicture(const std::string& picture) {
    picture_ = picture;
    Changed();
}

} // namespace platform
