/*
 * Routes message and input boxes to an installed Dialogs implementation or, when none is
 * installed, to a built-in ScriptedDialogs. ScriptedDialogs records each request and answers from
 * a queue in order. Once the queue is empty, it falls back to the buttons' default answer or to
 * empty input. An answer can keep its box open for a time, which advances the event loop only when
 * the loop runs on virtual time.
 */
#include "platform/forms/Dialogs.h"

#include "platform/App.h"
#include "platform/forms/EventLoop.h"

namespace platform {
namespace {
ScriptedDialogs& Fallback() {
    static ScriptedDialogs dialogs;
    return dialogs;
}
Dialogs*& Installed() {
    static Dialogs* dialogs = nullptr;
    return dialogs;
}

// Zero or negative times, or a loop on real time, return at once.
void KeepOpen(std::int64_t ms) {
    if (ms > 0 && Loop().IsVirtual()) {
        Loop().Advance(ms);
    }
}
} // namespace

Dialogs& CurrentDialogs() {
    return Installed() != nullptr ? *Installed() : Fallback();
}
void SetDialogs(Dialogs* dialogs) {
    Installed() = dialogs;
}

// An empty title is replaced by the program's title.
MsgResult MsgBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                 const std::string& title) {
    return CurrentDialogs().MessageBox(
        {text, title.empty() ? ProgramTitle() : title, buttons, icon});
}

std::string InputBox(const std::string& prompt, const std::string& title,
                     const std::string& defaultText) {
    return CurrentDialogs().InputBox({prompt, title.empty() ? ProgramTitle() : title, defaultText});
}

// Each button set answers with its first button.
MsgResult DefaultAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK:
    case MsgButtons::OKCancel:
        return MsgResult::OK;
    case MsgButtons::YesNo:
    case MsgButtons::YesNoCancel:
        return MsgResult::Yes;
    case MsgButtons::AbortRetryIgnore:
        return MsgResult::Abort;
    case MsgButtons::RetryCancel:
        return MsgResult::Retry;
    }
    return MsgResult::OK;
}

ScriptedDialogs& ScriptedDialogs::Then(MsgResult result, std::int64_t openForMs) {
    script_.push_back({result, openForMs, {}});
    return *this;
}

// An input answer counts as OK and keeps the box open for no time.
ScriptedDialogs& ScriptedDialogs::ThenInput(const std::string& input) {
    script_.push_back({MsgResult::OK, 0, input});
    return *this;
}

std::optional<ScriptedDialogs::Answer> ScriptedDialogs::Next() {
    if (script_.empty()) {
        return std::nullopt;
    }
    Answer a = script_.front();
    script_.pop_front();
    return a;
}

// The request is recorded and the show hook runs before an answer is taken from the queue.
MsgResult ScriptedDialogs::MessageBox(const MessageBoxRequest& request) {
    shown_.push_back(request);
    if (onShow_) {
        onShow_(request);
    }
    const auto answer = Next();
    KeepOpen(answer ? answer->openForMs : defaultOpenFor_);
    return answer ? answer->result : DefaultAnswer(request.buttons);
}

// Input boxes consume the same queue; a message answer queued by Then yields empty input here.
std::string ScriptedDialogs::InputBox(const InputBoxRequest& request) {
    inputs_.push_back(request);
    const auto answer = Next();
    KeepOpen(answer ? answer->openForMs : defaultOpenFor_);
    return answer ? answer->input : std::string();
}

// Only exact title matches are counted.
std::size_t ScriptedDialogs::CountTitled(const std::string& title) const {
    std::size_t n = 0;
    for (const auto& box : shown_) {
        n += box.title == title ? 1u : 0u;
    }
    return n;
}

} // namespace platform
