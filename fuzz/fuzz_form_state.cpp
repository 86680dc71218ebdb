// Fuzzes the reading of form-state files: each input is the .set file of a window that has
// one control of each saved kind (and a label, which is never saved), in a temporary program
// folder. Whatever the bytes, the load ends quietly; what it restored is then saved and read
// into a fresh window, which must come out with the same values, and saving that window
// again must write the same bytes.
#include "FuzzHarness.h"

#include "platform/App.h"
#include "platform/forms/CheckBoxes.h"
#include "platform/forms/Form.h"
#include "platform/forms/ItemLists.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "settings/save.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class StateForm : public platform::Form {
public:
    StateForm() : Form("FuzzForm") {}
    platform::TextBox first{*this, "first"};
    platform::Label caption{*this, "caption"};
    platform::CheckBox check{*this, "Check1"};
    platform::OptionButton option{*this, "option"};
    platform::ListBox list{*this, "list"};
    platform::ComboBox combo{*this, "combo"};

    // Values unlike a fresh window's, so that what the file leaves alone shows in the check.
    void SetStartingValues() {
        first.SetText("orig");
        caption.SetCaption("caption");
        check.SetValue(1);
        option.SetValue(true);
        list.AddItem("one");
        list.AddItem("two");
        list.SetListIndex(1);
        combo.AddItem("x");
        combo.SetText("typed");
    }
};

struct Harness {
    platform::ScriptedDialogs& dialogs = fuzzharness::Dialogs();
    fuzzharness::WorkFolder folder{"fuzz_form_state"};
    Harness() { platform::SetProgramFolder(folder.Path()); }
};

Harness& TheHarness() {
    static Harness harness;
    return harness;
}

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool SameValues(const StateForm& a, const StateForm& b) {
    return a.first.Text() == b.first.Text() && a.check.Value() == b.check.Value() &&
           a.option.Value() == b.option.Value() && a.list.Items() == b.list.Items() &&
           a.list.ListIndex() == b.list.ListIndex() && a.combo.Items() == b.combo.Items() &&
           a.combo.Text() == b.combo.Text();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& harness = TheHarness();
    harness.dialogs.Clear();

    StateForm loaded;
    loaded.SetStartingValues();
    const auto file = settings::FormStateFile(loaded);
    fuzzharness::WriteInput(file, data, size);
    settings::LoadFormState(loaded);
    Require(harness.dialogs.Count() == 0);
    Require(loaded.caption.Caption() == "caption");
    // A loaded text is whole lines joined by CR LF, never starting with an empty line.
    Require(loaded.first.Text().rfind("\r\n", 0) != 0);

    settings::SaveFormState(loaded);
    Require(harness.dialogs.Count() == 0); // the folder is ours: the save goes through
    const std::string saved = ReadAll(file);

    StateForm again;
    settings::LoadFormState(again);
    Require(SameValues(loaded, again));

    settings::SaveFormState(again);
    Require(harness.dialogs.Count() == 0);
    Require(ReadAll(file) == saved);
    return 0;
}
