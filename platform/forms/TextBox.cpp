#include "platform/forms/TextBox.h"

#include "platform/Failure.h"
#include "platform/forms/PropertyFailures.h"

#include <utility>

namespace platform {
namespace {
TextLinkBackend*& LinkBackend() {
    static TextLinkBackend* backend = nullptr;
    return backend;
}
} // namespace

void SetTextLinkBackend(TextLinkBackend* backend) {
    LinkBackend() = backend;
}

TextBox::TextBox(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::TextBox, std::move(name), index) {}

TextBox::~TextBox() {
    if (LinkBackend() != nullptr) {
        if (linkMode_ != 0) {
            LinkBackend()->Disconnect(*this);
        }
        LinkBackend()->Forget(*this);
    }
}

void TextBox::SetText(const std::string& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    Changed();
    Fire(Change);
}

void TextBox::SetLinkMode(int mode) {
    if (mode != 0 && mode != 1) {
        InvalidValue();
    }
    if (mode == 0) {
        if (linkMode_ != 0 && LinkBackend() != nullptr) {
            LinkBackend()->Disconnect(*this);
        }
        linkMode_ = 0;
        return;
    }
    if (LinkBackend() == nullptr) {
        Fail(FailureKind::LinkNoResponse);
    }
    if (linkMode_ == 1) {
        // Setting automatic again re-opens the link, as the program's timer relies on.
        LinkBackend()->Disconnect(*this);
        linkMode_ = 0;
    }
    const auto first = LinkBackend()->Connect(*this); // throws when no source runs
    // Linked before the first text is delivered: its Change handler may run the loop (a
    // message box), whose timers must find the link open rather than open it again.
    linkMode_ = 1;
    if (first) {
        LinkReceived(*first);
    }
}

void TextBox::LinkPoke() {
    if (linkMode_ == 0 || LinkBackend() == nullptr) {
        Fail(FailureKind::LinkNotOpen);
    }
    LinkBackend()->Poke(*this);
}

bool TextBox::WakeWhenLinkSourceMayStart(std::function<void()> wake) {
    return linkMode_ == 0 && LinkBackend() != nullptr &&
           LinkBackend()->WakeWhenSourceMayStart(*this, std::move(wake));
}

void TextBox::LinkReceived(const std::string& text) {
    SetText(text);
}

void TextBox::LinkClosed() {
    linkMode_ = 0;
    Fire(LinkClose);
}

void TextBox::LinkFailed() {
    linkMode_ = 0;
}

} // namespace platform
