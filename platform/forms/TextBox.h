#pragma once
// A text box, with the properties of the DDE-style link channel, and what that channel
// must do for it.
#include "platform/forms/Control.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

class TextBox : public Control {
public:
    TextBox(Form& owner, std::string name, int index = -1);
    ~TextBox() override;
    const std::string& Text() const { return text_; }
    // Change fires only when the text really changes.
    void SetText(const std::string& text);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool m) { multiLine_ = m; }
    bool Locked() const { return locked_; }
    void SetLocked(bool l) { locked_ = l; }

    // Link properties of the DDE-style link channel.
    std::string LinkTopic;
    std::string LinkItem;
    int LinkTimeout = 50;
    // 0 none, 1 automatic. Setting 1 connects (throws platform::Failure when no source runs)
    // and sets the mode before the source's first text arrives, so a Change handler run by
    // that text finds the link open. The text may arrive later, on a turn of the loop.
    int LinkMode() const { return linkMode_; }
    void SetLinkMode(int mode);
    // Sends the text to the source's item.
    void LinkPoke();
    // After setting LinkMode to 1 failed: arranges that wake is called once, from the loop,
    // when a source of the link's topic may have started, so the next try may succeed.
    // False when the channel cannot tell (no watch to be had, or something changed since
    // the failed try): try again on the next tick then.
    bool WakeWhenLinkSourceMayStart(std::function<void()> wake);
    // Called by the link channel: new text from the source, the link closed, or a link being
    // opened given up (the source refused it or did not answer in time; no LinkClose).
    void LinkReceived(const std::string& text);
    void LinkClosed();
    void LinkFailed();

    Handler Change;
    Handler LinkClose;

private:
    std::string text_;
    bool multiLine_ = false;
    bool locked_ = false;
    int linkMode_ = 0;
};

// What the link channel must do for a destination text box (installed by platform/dde).
class TextLinkBackend {
public:
    virtual ~TextLinkBackend() = default;
    // Opens the link without waiting for the source: throws Failure when no source runs;
    // returns the item's text when the answer is already there, otherwise the text comes
    // later through LinkReceived (or the attempt ends through LinkFailed).
    virtual std::optional<std::string> Connect(TextBox& box) = 0;
    virtual void Disconnect(TextBox& box) = 0;
    virtual void Poke(TextBox& box) = 0; // throws Failure when not connected
    // See TextBox::WakeWhenLinkSourceMayStart. A channel that cannot tell returns false.
    virtual bool WakeWhenSourceMayStart(TextBox& /*box*/, std::function<void()> /*wake*/) {
        return false;
    }
    // The box goes away: nothing kept for it may be used any more.
    virtual void Forget(TextBox& /*box*/) {}
};
void SetTextLinkBackend(TextLinkBackend* backend);

} // namespace platform
