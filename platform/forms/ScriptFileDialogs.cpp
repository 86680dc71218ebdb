/*
 * Answers message and input boxes from a script file read at the first box, one line per box, and
 * appends each box's title and text to a log. MessageBox strips an after or until wait with
 * TakeWait, which keeps the loop running meanwhile, and falls back to the box's default unless the
 * word names one of its buttons. InputBox returns an input: line's text, empty text for Cancel,
 * and the default text for anything else.
 */
#include "platform/forms/ScriptFileDialogs.h"

#include "platform/UniqueFd.h"
#include "platform/config/Config.h"
#include "platform/forms/EventLoop.h"
#include "platform/text/BackslashEscape.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::string_view kInputPrefix = "input:";

// Matches the word after text::Trim against the answers ignoring case; nullopt for any other word,
// including an empty line.
std::optional<MsgResult> ParseAnswer(std::string_view word) {
    static const std::pair<const char*, MsgResult> kWords[] = {
        {"OK", MsgResult::OK},         {"Cancel", MsgResult::Cancel}, {"Yes", MsgResult::Yes},
        {"No", MsgResult::No},         {"Abort", MsgResult::Abort},   {"Retry", MsgResult::Retry},
        {"Ignore", MsgResult::Ignore},
    };
    const std::string trimmed = text::Trim(word);
    for (const auto& [name, result] : kWords) {
        if (text::EqualsNoCase(trimmed, name)) {
            return result;
        }
    }
    return std::nullopt;
}

// True only when the box shows that button, e.g. Retry for RetryCancel but not for OKCancel.
bool Offers(MsgButtons buttons, MsgResult answer) {
    switch (buttons) {
    case MsgButtons::OK:
        return answer == MsgResult::OK;
    case MsgButtons::OKCancel:
        return answer == MsgResult::OK || answer == MsgResult::Cancel;
    case MsgButtons::YesNo:
        return answer == MsgResult::Yes || answer == MsgResult::No;
    case MsgButtons::YesNoCancel:
        return answer == MsgResult::Yes || answer == MsgResult::No || answer == MsgResult::Cancel;
    case MsgButtons::AbortRetryIgnore:
        return answer == MsgResult::Abort || answer == MsgResult::Retry ||
               answer == MsgResult::Ignore;
    case MsgButtons::RetryCancel:
        return answer == MsgResult::Retry || answer == MsgResult::Cancel;
    }
    return false;
}

} // namespace

ScriptFileDialogs::ScriptFileDialogs(std::filesystem::path script, std::filesystem::path log)
    : script_(std::move(script)), log_(std::move(log)) {}

std::string ScriptFileDialogs::NextLine() {
    // The file is read at most once; a missing or unreadable file leaves lines_ empty, so every
    // box gets its default.
    if (!loaded_) {
        loaded_ = true;
        if (!script_.empty()) {
            std::ifstream in(script_, std::ios::binary);
            // Reads at most kMaxScriptBytes; gcount gives the bytes actually read, e.g. 40 for a
            // 40-byte file.
            std::string content(kMaxScriptBytes, '\0');
            in.read(content.data(), static_cast<std::streamsize>(content.size()));
            content.resize(static_cast<std::size_t>(in.gcount()));
            std::size_t start = 0;
            while (start < content.size()) {
                auto end = content.find('\n', start);
                if (end == std::string::npos) {
                    end = content.size();
                }
                std::string line = content.substr(start, end - start);
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                lines_.push_back(std::move(line));
                // A final newline adds no empty line: for "OK\n" end is 2, start becomes 3 and the
                // loop ends.
                start = end + 1;
            }
        }
    }
    // An exhausted script yields an empty line, which parses to no answer and so gets the default.
    if (lines_.empty()) {
        return {};
    }
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

void ScriptFileDialogs::Log(const std::string& title, const std::string& text) const {
    if (log_.empty()) {
        return;
    }
    const std::string line =
        text::BackslashEscaped(title) + "\t" + text::BackslashEscaped(text) + "\n";
    // One write of one line with O_APPEND: lines of several programs never mix.
    const UniqueFd fd(::open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!fd) {
        return;
    }
    (void)::write(fd.Get(), line.data(), line.size());
}

namespace {
// The longest a scripted box stays open: "after" at most a minute, "until" at most ten.
constexpr long kMaxAfterMs = 60'000;
constexpr long kMaxUntilMs = 600'000;
constexpr long kVirtualStepMs = 1;

// Runs the message loop under the open box while keepOpen holds, at most maxMs.
void KeepOpen(long maxMs, const std::function<bool()>& keepOpen) {
    // Ends at the deadline or as soon as keepOpen turns false; a virtual loop advances its clock 1
    // ms per step instead of sleeping.
    const auto deadline = Loop().NowMs() + maxMs;
    while (Loop().NowMs() < deadline && keepOpen()) {
        if (Loop().IsVirtual()) {
            Loop().Advance(kVirtualStepMs);
            continue;
        }
        // A real loop serves pending events and due timers, then sleeps 2 ms between checks.
        DoEvents();
        Loop().RunDue();
        ::usleep(2000);
    }
}
} // namespace

// "<answer> after <ms>": the box stays open that long, the message loop running under it.
// "<answer> until <file>": the box stays open until the file exists (another program, a
// test for instance, says when), the message loop running under it.
std::string ScriptFileDialogs::TakeWait(const std::string& line) {
    // E.g. "OK until /tmp/go" waits for /tmp/go and returns "OK"; until is looked for first, so a
    // line holding both takes all after it as the file name.
    if (const auto at = line.find(" until "); at != std::string::npos) {
        const std::filesystem::path file = line.substr(at + 7);
        KeepOpen(kMaxUntilMs, [&] {
            std::error_code ec;
            // An error while checking counts as the file not existing yet, so the wait goes on.
            return !std::filesystem::exists(file, ec);
        });
        return line.substr(0, at);
    }
    const auto at = line.find(" after ");
    if (at == std::string::npos) {
        return line;
    }
    long ms = 0;
    // A number stol cannot read counts as 0; the value is then clamped to 0..60000, so "Yes after
    // 90000" waits one minute.
    try {
        ms = std::stol(line.substr(at + 7));
    } catch (const std::exception&) {
        ms = 0;
    }
    ms = std::clamp(ms, 0L, kMaxAfterMs);
    if (Loop().IsVirtual()) {
        Loop().Advance(ms);
    } else {
        KeepOpen(ms, [] { return true; });
    }
    return line.substr(0, at);
}

MsgResult ScriptFileDialogs::MessageBox(const MessageBoxRequest& request) {
    Log(request.title, request.text);
    const auto answer = ParseAnswer(TakeWait(NextLine()));
    // The default covers an unknown word, an empty or missing line, and a button the box lacks.
    return answer && Offers(request.buttons, *answer) ? *answer : DefaultAnswer(request.buttons);
}

std::string ScriptFileDialogs::InputBox(const InputBoxRequest& request) {
    Log(request.title, request.prompt);
    const std::string line = NextLine();
    // rfind at position 0 tests for the prefix; "input:" alone returns empty text.
    if (line.rfind(kInputPrefix, 0) == 0) {
        return line.substr(kInputPrefix.size());
    }
    if (ParseAnswer(line) == MsgResult::Cancel) {
        return {};
    }
    return request.defaultText;
}

// Reads both settings from Config; an unset DialogLog becomes an empty path, which logs nothing.
std::unique_ptr<Dialogs> DialogsFromSettings() {
    const auto script = Config::Instance().Get("DialogScript").value_or("");
    if (script.empty()) {
        return nullptr;
    }
    return std::make_unique<ScriptFileDialogs>(script,
                                               Config::Instance().Get("DialogLog").value_or(""));
}

} // namespace platform
