#pragma once
// Message boxes and input boxes, behind an interface: the Qt front end shows real ones,
// tests script the answers.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, AbortRetryIgnore, RetryCancel };
enum class MsgIcon { None, Information, Critical, Exclamation, Question };
enum class MsgResult { OK, Cancel, Abort, Retry, Ignore, Yes, No };

struct MessageBoxRequest {
    std::string text;
    std::string title; // already resolved: the program's title when none was given
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
};

struct InputBoxRequest {
    std::string prompt;
    std::string title;
    std::string defaultText;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Modal: returns when the user closes the box.
    virtual MsgResult MessageBox(const MessageBoxRequest& request) = 0;
    // Modal: the text entered, or the empty text on Cancel.
    virtual std::string InputBox(const InputBoxRequest& request) = 0;
};

// The dialogs in use (scripted ones until a front end installs its own).
Dialogs& CurrentDialogs();
void SetDialogs(Dialogs* dialogs);

// The program's MsgBox: an empty title shows the program's title.
MsgResult MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OK,
                 MsgIcon icon = MsgIcon::None, const std::string& title = "");
std::string InputBox(const std::string& prompt, const std::string& title = "",
                     const std::string& defaultText = "");

// The first button of a box: what a box answers when nobody chooses.
MsgResult DefaultAnswer(MsgButtons buttons);

// Records every box and answers from a script. A scripted answer can let virtual time
// pass while the box is open, so timers tick under it.
class ScriptedDialogs : public Dialogs {
public:
    struct Answer {
        MsgResult result = MsgResult::OK;
        std::int64_t openForMs = 0;
        std::string input;
    };

    ScriptedDialogs& Then(MsgResult result, std::int64_t openForMs = 0);
    ScriptedDialogs& ThenInput(const std::string& input);
    // Runs while each box is open, before it is answered (a test can change the world here).
    void SetOnShow(std::function<void(const MessageBoxRequest&)> onShow) {
        onShow_ = std::move(onShow);
    }
    // Every unscripted box stays open this long (virtual time) before its default answer.
    void SetDefaultOpenFor(std::int64_t ms) { defaultOpenFor_ = ms; }

    MsgResult MessageBox(const MessageBoxRequest& request) override;
    std::string InputBox(const InputBoxRequest& request) override;

    const std::vector<MessageBoxRequest>& Shown() const { return shown_; }
    const std::vector<InputBoxRequest>& Inputs() const { return inputs_; }
    std::size_t Count() const { return shown_.size(); }
    // Number of boxes whose title is the given one.
    std::size_t CountTitled(const std::string& title) const;
    void Clear() {
        shown_.clear();
        inputs_.clear();
        script_.clear();
    }

private:
    std::optional<Answer> Next();
    std::vector<MessageBoxRequest> shown_;
    std::vector<InputBoxRequest> inputs_;
    std::deque<Answer> script_;
    std::int64_t defaultOpenFor_ = 0;
    std::function<void(const MessageBoxRequest&)> onShow_;
};

} // namespace platform
