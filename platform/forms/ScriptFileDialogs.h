#pragma once
// Message boxes answered from a script file, for runs without a person (tests of whole
// programs). The script holds one answer per line: OK, Cancel, Yes, No, Abort, Retry or
// Ignore for a message box, "input:<text>" for an input box. Each box takes the next line;
// a message box's line may end in " after <ms>" to keep the box open that long, or in
// " until <file>" to keep it open until that file exists (timers and links are served
// meanwhile); a line that is not one of the box's own buttons, an empty line, and
// every box after the script ran out get the box's default answer (DefaultAnswer; an input box's
// default text). Every box shown is appended to a log file as one line: the title, a tab, and the
// text, with backslashes, line breaks and tabs written as \\, \n, \r and \t.
#include "platform/forms/Dialogs.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <string>

namespace platform {

class ScriptFileDialogs : public Dialogs {
public:
    // An empty script path answers every box with its default; an empty log path logs
    // nothing. The script is read at the first box.
    ScriptFileDialogs(std::filesystem::path script, std::filesystem::path log);

    MsgResult MessageBox(const MessageBoxRequest& request) override;
    std::string InputBox(const InputBoxRequest& request) override;

    // Scripts larger than this are read only this far.
    static constexpr std::size_t kMaxScriptBytes = 1024 * 1024;

private:
    std::string NextLine();
    std::string TakeWait(const std::string& line);
    void Log(const std::string& title, const std::string& text) const;

    std::filesystem::path script_;
    std::filesystem::path log_;
    std::deque<std::string> lines_;
    bool loaded_ = false;
};

// The dialogs the settings ask for: ScriptFileDialogs answering from the file named by the
// setting DialogScript and logging to the one named by DialogLog (none when unset), or
// nullptr when DialogScript is unset (the front end keeps its own).
std::unique_ptr<Dialogs> DialogsFromSettings();

} // namespace platform
