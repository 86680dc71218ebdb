/*
 * Saves a window's controls to a per-window .set file and restores them from it. Each saved
 * control becomes a record of lines: a kind word, the control's name, value lines in a layout for
 * each kind, then RecordSeparator. Saving writes these lines into a platform::fs::FileReplacement
 * and commits it only after every line. Loading reads the whole file, finds each record's control
 * by name, restores it, and skips to the separator, so a record that is not understood costs only
 * that record.
 */
#include "settings/save.h"

#include "platform/App.h"
#include "platform/Failure.h"
#include "platform/forms/CheckBoxes.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ItemLists.h"
#include "platform/forms/TextBox.h"
#include "platform/fs/FileReplacement.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include <functional>
#include <optional>
#include <vector>

namespace settings {
namespace {

using platform::ControlKind;
namespace text = platform::text;

// The record lines of one control, or nothing for kinds that are not saved.
std::optional<std::vector<std::string>> RecordOf(const platform::Control& c) {
    // Only the five kinds below are saved; any other control returns nothing and is left out of
    // the file.
    switch (c.Kind()) {
    case ControlKind::TextBox: {
        const auto& box = static_cast<const platform::TextBox&>(c);
        // The text sits between StartText and EndText. A text with line breaks spans several
        // lines, and loading joins them with CR LF.
        return std::vector<std::string>{"TextBox", c.Name(), "StartText", box.Text(), "EndText"};
    }
    case ControlKind::CheckBox: {
        const auto& box = static_cast<const platform::CheckBox&>(c);
        // The value is stored with a leading blank: 1 is written as " 1", and StrictNumber trims
        // it on load.
        return std::vector<std::string>{"CheckBox", c.Name(), " " + std::to_string(box.Value())};
    }
    case ControlKind::OptionButton: {
        const auto& opt = static_cast<const platform::OptionButton&>(c);
        return std::vector<std::string>{"OptionButton", c.Name(), opt.Value() ? "True" : "False"};
    }
    case ControlKind::ListBox: {
        const auto& list = static_cast<const platform::ListBox&>(c);
        std::vector<std::string> lines{"ListBox", c.Name(), list.Text(), "StartList"};
        lines.insert(lines.end(), list.Items().begin(), list.Items().end());
        lines.emplace_back("EndList");
        // Only a ListBox stores its ListIndex after EndList. The ComboBox record ends at EndList,
        // and RestoreRecord reads the index for a ListBox alone.
        lines.push_back(std::to_string(list.ListIndex()));
        return lines;
    }
    case ControlKind::ComboBox: {
        const auto& combo = static_cast<const platform::ComboBox&>(c);
        std::vector<std::string> lines{"ComboBox", c.Name(), combo.Text(), "StartList"};
        lines.insert(lines.end(), combo.Items().begin(), combo.Items().end());
        lines.emplace_back("EndList");
        return lines;
    }
    default:
        return std::nullopt;
    }
}

enum class Outcome { Done, Skipped, Aborted };

// Runs a step of the save; a failure asks Abort, Retry or Ignore.
Outcome Attempt(const std::function<void()>& step) {
    // Retry runs the step again, so the loop ends only on success, Abort or Ignore. Only
    // platform::Failure is caught, and other exceptions leave the save.
    while (true) {
        try {
            step();
            return Outcome::Done;
        } catch (const platform::Failure& f) {
            const auto answer =
                platform::MsgBox("Error in SaveFormState. " + std::string(f.what()) +
                                     ", Number=" + std::to_string(f.Number()),
                                 platform::MsgButtons::AbortRetryIgnore);
            if (answer == platform::MsgResult::Abort) {
                return Outcome::Aborted;
            }
            if (answer == platform::MsgResult::Ignore) {
                return Outcome::Skipped;
            }
        }
    }
}

// Reads the file's lines; CR LF, CR and LF each end a line.
class LineReader {
public:
    explicit LineReader(std::string data) : data_(std::move(data)) {}
    bool AtEnd() const { return pos_ >= data_.size(); }
    // The next line; throws at the end of the file.
    std::string Next() {
        if (AtEnd()) {
            platform::Fail(platform::FailureKind::InputPastEnd);
        }
        // A line ends at the first CR or LF. A CR directly followed by LF is one ending: "a\r\nb"
        // gives "a", then "b".
        const auto end = data_.find_first_of("\r\n", pos_);
        std::string line;
        if (end == std::string::npos) {
            line = data_.substr(pos_);
            pos_ = data_.size();
        } else {
            line = data_.substr(pos_, end - pos_);
            pos_ = end + 1;
            if (data_[end] == '\r' && pos_ < data_.size() && data_[pos_] == '\n') {
                ++pos_;
            }
        }
        // Each line passes through FromAnsi, matching the ToAnsi that SaveFormState applies to
        // each line.
        return text::FromAnsi(line);
    }

private:
    std::string data_;
    std::size_t pos_ = 0;
};

// Leading digits with an optional minus sign; 0 when there are none.
int LeadingNumber(const std::string& s) {
    std::size_t i = 0;
    // Blanks are skipped, then a sign, then digits up to the first non-digit: " -7" gives -7,
    // "12ab" gives 12 and "x" gives 0.
    while (i < s.size() && s[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        // The value is capped just above 1,000,000,000, so the cast to int cannot overflow.
        // "1000000001" fails.
        if (value > 1'000'000'000) {
            platform::Fail(platform::FailureKind::Overflow);
        }
    }
    return static_cast<int>(negative ? -value : value);
}

// A value line that must be a whole number (a leading blank allowed).
int StrictNumber(const std::string& s) {
    const std::string t = text::Trim(s);
    // After Trim, everything past an optional sign must be a digit. "", "+" and "1a" fail with a
    // type mismatch, while " 1" gives 1.
    std::size_t i = (!t.empty() && (t[0] == '-' || t[0] == '+')) ? 1 : 0;
    if (i >= t.size()) {
        platform::Fail(platform::FailureKind::TypeMismatch);
    }
    for (std::size_t j = i; j < t.size(); ++j) {
        if (t[j] < '0' || t[j] > '9') {
            platform::Fail(platform::FailureKind::TypeMismatch);
        }
    }
    return LeadingNumber(t);
}

platform::Control* FindControl(platform::Form& form, const std::string& name) {
    platform::Control* found = nullptr;
    // There is no break, so when names repeat, ignoring case, the last matching control wins.
    for (platform::Control* c : form.Controls()) {
        if (text::EqualsNoCase(c->Name(), name)) {
            found = c;
        }
    }
    return found;
}

// The control kind a record's kind word is for; nullopt for a word that is none of the five.
std::optional<ControlKind> RecordKind(const std::string& kind) {
    static const std::pair<const char*, ControlKind> kinds[] = {
        {"TextBox", ControlKind::TextBox},           {"CheckBox", ControlKind::CheckBox},
        {"OptionButton", ControlKind::OptionButton}, {"ListBox", ControlKind::ListBox},
        {"ComboBox", ControlKind::ComboBox},
    };
    for (const auto& [word, controlKind] : kinds) {
        // The kind word is matched ignoring case, so "textbox" names a TextBox record.
        if (text::EqualsNoCase(kind, word)) {
            return controlKind;
        }
    }
    return std::nullopt;
}

void RestoreRecord(platform::Control& c, const std::string& kind, LineReader& in) {
    const auto recordKind = RecordKind(kind);
    if (!recordKind) {
        return; // any other kind word: the record is skipped
    }
    // A record that the control cannot take fails as setting a property it does not have.
    if (*recordKind != c.Kind()) {
        platform::Fail(platform::FailureKind::NotSupported);
    }
    if (c.Kind() == ControlKind::TextBox) {
        // This line is consumed without checking that it reads StartText.
        in.Next(); // "StartText"
        std::string value;
        std::string line = in.Next();
        // Lines up to EndText are joined with CR LF: "a", "b", "EndText" gives "a\r\nb". A file
        // that ends first throws InputPastEnd, which ends the load.
        while (!text::EqualsNoCase(line, "EndText")) {
            if (!value.empty()) {
                value += "\r\n";
            }
            value += line;
            line = in.Next();
        }
        static_cast<platform::TextBox&>(c).SetText(value);
    } else if (c.Kind() == ControlKind::CheckBox) {
        static_cast<platform::CheckBox&>(c).SetValue(StrictNumber(in.Next()));
    } else if (c.Kind() == ControlKind::OptionButton) {
        const std::string v = text::Trim(in.Next());
        // "True" in any case, or any nonzero leading number such as "-1", sets the value. "False",
        // "0" and an empty line clear it.
        static_cast<platform::OptionButton&>(c).SetValue(
            text::EqualsNoCase(v, "True") || (v != "0" && !v.empty() && LeadingNumber(v) != 0));
    } else {
        auto& list = static_cast<platform::ItemList&>(c);
        // The old items are removed before the shown text and the stored items are set.
        list.Clear();
        const std::string shown = in.Next();
        if (c.Kind() == ControlKind::ComboBox) {
            static_cast<platform::ComboBox&>(c).SetText(shown);
        } else {
            static_cast<platform::ListBox&>(c).SetText(shown);
        }
        in.Next(); // "StartList"
        for (std::string line = in.Next(); !text::EqualsNoCase(line, "EndList"); line = in.Next()) {
            // Empty lines are not added, so an empty item that was saved does not come back.
            if (!line.empty()) {
                list.AddItem(line);
            }
        }
        if (c.Kind() == ControlKind::ListBox) {
            // A ListBox's ListIndex is read leniently, so text after the digits is ignored.
            list.SetListIndex(LeadingNumber(in.Next()));
        }
    }
}

} // namespace

// The file is named after the form and lives in the program folder: a form named Loadfrm uses
// Loadfrm.set.
std::filesystem::path FormStateFile(const platform::Form& form) {
    return platform::ProgramFolder() / (form.Name() + ".set");
}

void SaveFormState(platform::Form& form) {
    const auto target = FormStateFile(form);
    std::optional<platform::fs::FileReplacement> file;

    // If the open is ignored, file stays empty and every later write fails with
    // BadFileNameOrNumber, asking again for each line.
    auto open = [&] { file.emplace(target); };
    if (Attempt(open) == Outcome::Aborted) {
        return;
    }
    for (const platform::Control* c : form.Controls()) {
        const auto record = RecordOf(*c);
        if (!record) {
            continue;
        }
        std::vector<std::string> lines = *record;
        // The separator closes every record, so loading can skip lines it did not use.
        lines.emplace_back(RecordSeparator);
        for (const auto& line : lines) {
            // Each line is converted with ToAnsi and ended with CR LF, which LineReader accepts.
            const std::string bytes = text::ToAnsi(line) + "\r\n";
            auto write = [&] {
                if (!file) {
                    platform::Fail(platform::FailureKind::BadFileNameOrNumber);
                }
                file->Write(bytes);
            };
            if (Attempt(write) == Outcome::Aborted) {
                return; // the copy goes; the earlier file stays
            }
        }
    }
    if (!file) {
        return; // never opened: nothing to put in place
    }
    // Only after every line is written is the replacement committed. If this step fails and is
    // ignored or aborted, the save ends without putting the file in place.
    Attempt([&] { file->Commit(); });
}

void LoadFormState(platform::Form& form) {
    const auto path = FormStateFile(form);
    std::string data;
    try {
        // When the file is missing, cannot be tested or cannot be read, the form keeps its current
        // values.
        if (!platform::fs::FileExists(path.string())) {
            return;
        }
        data = platform::fs::ReadFile(path.string());
    } catch (const std::exception&) {
        return;
    }
    LineReader in(std::move(data));
    // Any failure inside a record, such as a kind that does not match its control or a bad number,
    // stops all later records as well.
    try {
        while (!in.AtEnd()) {
            const std::string kind = in.Next();
            const std::string name = in.Next();
            // A name that matches no control restores nothing, and its lines are skipped below.
            if (platform::Control* c = FindControl(form, name)) {
                RestoreRecord(*c, kind, in);
            }
            // The remaining lines up to the separator are dropped, including for unknown kind
            // words. The separator is compared exactly, and a file ending before it throws, which
            // ends the load.
            while (in.Next() != RecordSeparator) {
            }
        }
    } catch (const std::exception&) {
        // The load ends here; what was restored stays.
    }
}

} // namespace settings
