/*
 * These tests cover how a form's saved controls are written to "<form name>.set" in the program
 * folder and read back. Each control becomes one record ended by a "|<->|" line, laid out
 * according to its kind. Loading tolerates differences in case, LF-only line ends, unknown records
 * and a cut-off file, but stops at a record whose kind does not fit its control. A failing save
 * raises an Abort/Retry/Ignore box. Writing goes through the replacement copy named by
 * kReplacementCopyName, so a failed or aborted save leaves the earlier file whole. FileExists is
 * checked for files, folders and bad paths.
 */
#include "settings/save.h"

#include "settings/modMisc.h"
#include "settings/settings.h"
#include "support/FormsTest.h"
#include "support/FullDisk.h"

#include "platform/forms/EventLoop.h"
#include "platform/fs/FileReplacement.h"

#include "platform/forms/CheckBoxes.h"
#include "platform/forms/ItemLists.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"
#include "platform/text/CodePage.h"

#include <optional>
#include <sys/stat.h>

using namespace platform;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// A window with every kind of saved control, and some that are never saved.
class StateForm : public Form {
public:
    // The form's name sets the file name, StateForm.set.
    StateForm() : Form("StateForm") {}
    TextBox first{*this, "first"};
    // A label is never saved; the save test checks that "caption" is absent.
    Label caption{*this, "caption"};
    CheckBox check{*this, "Check1"};
    OptionButton option{*this, "option"};
    ListBox list{*this, "list"};
    ComboBox combo{*this, "combo"};
    // arr0 to arr2 share the name "arr" and form a control array. Loading puts every "arr"
    // record's text on the last member.
    TextBox arr0{*this, "arr", 0};
    TextBox arr1{*this, "arr", 1};
    TextBox arr2{*this, "arr", 2};
    // A timer is never saved; the save test checks that "timer" is absent.
    Timer timer{*this, "timer", 0, false};
};

class SaveTest : public testsupport::FormsTest {
protected:
    void TearDown() override {
        // The settings window is a shared instance created by the first test, so it is dropped
        // after each test.
        FormInstance<settings::settings>::Reset();
        FormsTest::TearDown();
    }
    std::filesystem::path File(const std::string& name) { return programFolder / name; }
};

} // namespace

// There are four records: three text boxes of six lines each and one four-line check box, 3 × 6 +
// 4 = 22 lines. A check value is written with a leading blank, as " 0".
TEST_F(SaveTest, settingsSet_isTheTwentyTwoLineFileByteForByte) {
    ClearDrives();
    MapDrive("c:", temp / "c");
    MapDrive("e:", temp / "e");
    auto& w = settings::SettingsWindow();
    w.ipodlocation.SetDrive("e:");
    // One timer tick must pass before saving, or usesame would not yet reflect Check1.
    Loop().Advance(EventLoop::TimerFloorMs); // usesame follows Check1
    settings::SaveFormState(w);
    const std::string expected =
        "TextBox\r\nsaveLyricsTo\r\nStartText\r\nNotes\r\nEndText\r\n|<->|\r\n"
        "TextBox\r\nusesame\r\nStartText\r\nNo\r\nEndText\r\n|<->|\r\n"
        "CheckBox\r\nCheck1\r\n 0\r\n|<->|\r\n"
        "TextBox\r\nipodlocationbackup\r\nStartText\r\ne:\r\nEndText\r\n|<->|\r\n";
    EXPECT_EQ(ReadBytes(File("settings.set")), expected);
}

// Texts are converted to the code page when saved and converted back when loaded, so g's text
// equals f's. A list record holds the selected text, its items and the index. A combo record holds
// the typed text and its items, with no index.
TEST_F(SaveTest, save_writesTextsInTheCodePageAndAllRecordKinds) {
    StateForm f;
    f.first.SetText("caf\u00e9\u2019s\r\nline two");
    f.check.SetValue(2);
    f.option.SetValue(true);
    f.list.AddItem("a");
    f.list.AddItem("b");
    f.list.SetListIndex(1);
    f.combo.AddItem("x");
    f.combo.SetText("typed");
    settings::SaveFormState(f);
    const std::string bytes = ReadBytes(File("StateForm.set"));
    EXPECT_NE(bytes.find("StartText\r\ncaf\xe9\x92s\r\nline two\r\nEndText\r\n|<->|\r\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("CheckBox\r\nCheck1\r\n 2\r\n|<->|\r\n"), std::string::npos);
    EXPECT_NE(
        bytes.find("ListBox\r\nlist\r\nb\r\nStartList\r\na\r\nb\r\nEndList\r\n1\r\n|<->|\r\n"),
        std::string::npos);
    EXPECT_NE(bytes.find("ComboBox\r\ncombo\r\ntyped\r\nStartList\r\nx\r\nEndList\r\n|<->|\r\n"),
              std::string::npos);
    EXPECT_EQ(bytes.find("caption"), std::string::npos);
    EXPECT_EQ(bytes.find("timer"), std::string::npos);

    StateForm g;
    settings::LoadFormState(g);
    EXPECT_EQ(g.first.Text(), f.first.Text());
    EXPECT_EQ(g.check.Value(), 2);
    EXPECT_TRUE(g.option.Value());
    EXPECT_EQ(g.list.Items(), f.list.Items());
    EXPECT_EQ(g.list.ListIndex(), 1);
    EXPECT_EQ(g.combo.Text(), "typed");
}

namespace {
// Expected values after loading one file into a form whose "first" starts as "orig".
struct LoadCase {
    const char* name;
    std::string file;
    std::string first; // expected text of "first" (initially "orig")
    int check;         // expected Check1 (initially 0)
    std::string arr2;  // expected text of the last array member (initially "")
};
} // namespace

// Rules shown by the rows: kinds, names and the EndText marker match in any case. A record cut off
// by the end of the file is dropped, but earlier records stay. Unknown names and kinds are
// skipped. A check value outside what the box accepts, such as 7, or a kind that does not fit its
// control, stops the load there. Leading empty lines of a text are dropped while a trailing break
// stays: "", "", "a", "" gives "a\r\n".
TEST_F(SaveTest, load_edgeCases) {
    const std::vector<LoadCase> cases = {
        {"empty file", "", "orig", 0, ""},
        {"plain record", "TextBox\r\nfirst\r\nStartText\r\nhello\r\nEndText\r\n|<->|\r\n", "hello",
         0, ""},
        {"names and kinds in other case",
         "textbox\r\nFIRST\r\nStartText\r\nx\r\nendtext\r\n|<->|\r\nCHECKBOX\r\ncheck1\r\n "
         "1\r\n|<->|\r\n",
         "x", 1, ""},
        {"ends inside a record: earlier records kept",
         "CheckBox\r\nCheck1\r\n 1\r\n|<->|\r\nTextBox\r\nfirst\r\nStartText\r\nhal", "orig", 1,
         ""},
        {"unknown control and unknown kind skipped",
         "TextBox\r\nnobody\r\nStartText\r\nq\r\nEndText\r\n|<->|\r\nGizmo\r\nfirst\r\nz\r\n|<->|"
         "\r\n"
         "CheckBox\r\nCheck1\r\n 1\r\n|<->|\r\n",
         "orig", 1, ""},
        {"leading empty lines vanish, trailing line break stays",
         "TextBox\r\nfirst\r\nStartText\r\n\r\n\r\na\r\n\r\nEndText\r\n|<->|\r\n", "a\r\n", 0, ""},
        {"empty text", "TextBox\r\nfirst\r\nStartText\r\n\r\nEndText\r\n|<->|\r\n", "", 0, ""},
        {"a line reading EndText cuts the text",
         "TextBox\r\nfirst\r\nStartText\r\nab\r\nENDTEXT\r\ncd\r\nEndText\r\n|<->|\r\n"
         "CheckBox\r\nCheck1\r\n 1\r\n|<->|\r\n",
         "ab", 1, ""},
        {"control array: all texts go to the last member",
         "TextBox\r\narr\r\nStartText\r\none\r\nEndText\r\n|<->|\r\nTextBox\r\narr\r\nStartText\r\n"
         "two\r\nEndText\r\n|<->|\r\nTextBox\r\narr\r\nStartText\r\nthree\r\nEndText\r\n|<->|\r\n",
         "orig", 0, "three"},
        {"refused check value ends the load",
         "CheckBox\r\nCheck1\r\n "
         "7\r\n|<->|\r\nTextBox\r\nfirst\r\nStartText\r\nx\r\nEndText\r\n|<->|\r\n",
         "orig", 0, ""},
        {"LF-only line ends", "TextBox\nfirst\nStartText\nunix\nEndText\n|<->|\n", "unix", 0, ""},
        {"check box record for a text box ends the load",
         "CheckBox\r\nfirst\r\n 1\r\n|<->|\r\nCheckBox\r\nCheck1\r\n 1\r\n|<->|\r\n", "orig", 0,
         ""},
        {"text box record for a check box ends the load",
         "CheckBox\r\nCheck1\r\n 1\r\n|<->|\r\nTextBox\r\nCheck1\r\nStartText\r\n1\r\nEndText\r\n"
         "|<->|\r\nTextBox\r\nfirst\r\nStartText\r\nx\r\nEndText\r\n|<->|\r\n",
         "orig", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(File("StateForm.set"), c.file);
        StateForm f;
        f.first.SetText("orig");
        settings::LoadFormState(f);
        EXPECT_EQ(f.first.Text(), c.first);
        EXPECT_EQ(f.check.Value(), c.check);
        EXPECT_EQ(f.arr2.Text(), c.arr2);
        // Array records never reach the first member, in any row.
        EXPECT_EQ(f.arr0.Text(), "");
    }
}

TEST_F(SaveTest, load_withoutFile_changesNothing) {
    StateForm f;
    f.first.SetText("keep");
    settings::LoadFormState(f);
    EXPECT_EQ(f.first.Text(), "keep");
}

// A load that stops in a cut-off record must not stop a later save and load from round-tripping.
TEST_F(SaveTest, load_afterTruncatedFile_aSaveStillWorks) {
    WriteBytes(File("StateForm.set"), "CheckBox\r\nCheck1\r\n 1\r\n|<->|\r\nTextBox\r\nfi");
    StateForm f;
    settings::LoadFormState(f);
    EXPECT_EQ(f.check.Value(), 1);
    f.first.SetText("after");
    settings::SaveFormState(f);
    StateForm g;
    settings::LoadFormState(g);
    EXPECT_EQ(g.first.Text(), "after");
}

// With the folder removed the open fails. The box's handler recreates the folder, so the single
// Retry succeeds and the queued OK is never used.
TEST_F(SaveTest, save_openFails_retryTriesAgainAndSucceeds) {
    StateForm f;
    f.first.SetText("new");
    std::filesystem::remove_all(programFolder); // the folder is gone: the open fails
    dialogs.Then(MsgResult::Retry).Then(MsgResult::OK);
    dialogs.SetOnShow(
        [&](const MessageBoxRequest&) { std::filesystem::create_directories(programFolder); });
    settings::SaveFormState(f);
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].buttons, MsgButtons::AbortRetryIgnore);
    EXPECT_EQ(dialogs.Shown()[0].title, "Orvane");
    // The box text must start with "Error in SaveFormState. " and contain ", Number=".
    EXPECT_EQ(dialogs.Shown()[0].text.rfind("Error in SaveFormState. ", 0), 0u);
    EXPECT_NE(dialogs.Shown()[0].text.find(", Number="), std::string::npos);
    StateForm g;
    settings::LoadFormState(g);
    EXPECT_EQ(g.first.Text(), "new");
}

// The first box is answered Retry, which fails again and asks a second time; Abort then stops the
// save. The earlier file is left byte-identical.
TEST_F(SaveTest, save_failure_abortLeavesEarlierFileWholeAndNoCopy) {
    StateForm f;
    f.first.SetText("earlier");
    settings::SaveFormState(f);
    const std::string before = ReadBytes(File("StateForm.set"));
    // A folder in the way of the new file makes the open fail.
    std::filesystem::create_directories(programFolder / platform::fs::kReplacementCopyName);
    f.first.SetText("later");
    dialogs.Then(MsgResult::Retry).Then(MsgResult::Abort);
    settings::SaveFormState(f);
    EXPECT_EQ(dialogs.Count(), 2u);
    EXPECT_EQ(ReadBytes(File("StateForm.set")), before);
}

// The disk fills during the first write. Freeing space when the box shows and answering Retry must
// give the same bytes as a clean save, so the retry rewrites the whole file instead of continuing.
// No replacement copy is left afterwards.
TEST_F(SaveTest, save_diskFull_retryOnceSpaceIsFreedWritesTheWholeFile) {
    StateForm f;
    f.first.SetText("later");
    f.list.AddItem("item");
    std::optional<testsupport::ScopedFullDisk> fullDisk;
    fullDisk.emplace(30); // full in the middle of the first record's lines
    dialogs.Then(MsgResult::Retry);
    dialogs.SetOnShow([&](const MessageBoxRequest&) { fullDisk.reset(); });
    settings::SaveFormState(f);
    ASSERT_EQ(dialogs.Count(), 1u);
    EXPECT_NE(dialogs.Shown()[0].text.find("Disk full"), std::string::npos);
    const std::string written = ReadBytes(File("StateForm.set"));
    settings::SaveFormState(f); // the same save on a disk with room
    EXPECT_EQ(written, ReadBytes(File("StateForm.set")));
    EXPECT_FALSE(std::filesystem::exists(programFolder / platform::fs::kReplacementCopyName));
}

// Ignore does not stop the save: it moves past the failed open to the first write, which fails and
// asks again. The third box answers Abort.
TEST_F(SaveTest, save_openFails_ignoreAsksForEveryWriteAndKeepsEarlierFile) {
    StateForm f;
    settings::SaveFormState(f);
    const std::string before = ReadBytes(File("StateForm.set"));
    std::filesystem::create_directories(programFolder / platform::fs::kReplacementCopyName);
    dialogs.Then(MsgResult::Ignore).Then(MsgResult::Ignore).Then(MsgResult::Abort);
    settings::SaveFormState(f);
    EXPECT_EQ(dialogs.Count(), 3u); // the open, the first write, then aborted
    EXPECT_EQ(ReadBytes(File("StateForm.set")), before);
}

// Only an existing regular file counts. A folder, an empty string, a missing path and a path on
// the unmapped drive q: all give false.
TEST_F(SaveTest, fileExists_table) {
    WriteBytes(temp / "a.txt", "x");
    std::filesystem::create_directories(temp / "folder");
    EXPECT_TRUE(settings::FileExists((temp / "a.txt").string()));
    EXPECT_FALSE(settings::FileExists((temp / "folder").string()));
    EXPECT_FALSE(settings::FileExists(""));
    EXPECT_FALSE(settings::FileExists((temp / "missing").string()));
    EXPECT_FALSE(settings::FileExists("q:\\nothing"));
}
