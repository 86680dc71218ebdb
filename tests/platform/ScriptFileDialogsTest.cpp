#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include "platform/config/Config.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScriptFileDialogs.h"
#include "platform/forms/Timer.h"

#include <gtest/gtest.h>

using namespace platform;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// The buttons a box offers and the answer it is expected to return.
struct Box {
    MsgButtons buttons;
    MsgResult expected;
};

// A script text and the boxes answered from it, in order.
struct ScriptCase {
    const char* name;
    std::string script;
    std::vector<Box> boxes;
};

} // namespace

class ScriptFileDialogsAnswers : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptFileDialogsAnswers, boxes_takeTheScriptLinesInOrder) {
    testsupport::TempDir temp;
    WriteBytes(temp / "answers", GetParam().script);
    ScriptFileDialogs dialogs(temp / "answers", {});
    for (std::size_t i = 0; i < GetParam().boxes.size(); ++i) {
        const auto& box = GetParam().boxes[i];
        EXPECT_EQ(dialogs.MessageBox({"text", "title", box.buttons, MsgIcon::None}), box.expected)
            << "box " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptFileDialogsAnswers,
    ::testing::Values(ScriptCase{"eachWord",
                                 "Yes\nNo\nRetry\nIgnore\nCancel\nAbort\nOK\n",
                                 {{MsgButtons::YesNo, MsgResult::Yes},
                                  {MsgButtons::YesNoCancel, MsgResult::No},
                                  {MsgButtons::RetryCancel, MsgResult::Retry},
                                  {MsgButtons::AbortRetryIgnore, MsgResult::Ignore},
                                  {MsgButtons::OKCancel, MsgResult::Cancel},
                                  {MsgButtons::AbortRetryIgnore, MsgResult::Abort},
                                  {MsgButtons::OK, MsgResult::OK}}},
                      ScriptCase{"runsOutThenDefaults",
                                 "No\n",
                                 {{MsgButtons::YesNo, MsgResult::No},
                                  {MsgButtons::YesNo, MsgResult::Yes},
                                  {MsgButtons::AbortRetryIgnore, MsgResult::Abort},
                                  {MsgButtons::RetryCancel, MsgResult::Retry}}},
                      ScriptCase{"crlfBlanksAndCase",
                                 " cancel \r\nRETRY\r\n",
                                 {{MsgButtons::OKCancel, MsgResult::Cancel},
                                  {MsgButtons::AbortRetryIgnore, MsgResult::Retry}}},
                      // A line the box does not offer is used up and the box gets its default.
                      ScriptCase{"notOfferedOrUnknown",
                                 "Yes\nMaybe\n\ninput:x\nOK\n",
                                 {{MsgButtons::OK, MsgResult::OK},
                                  {MsgButtons::YesNo, MsgResult::Yes},
                                  {MsgButtons::RetryCancel, MsgResult::Retry},
                                  {MsgButtons::OKCancel, MsgResult::OK},
                                  {MsgButtons::OKCancel, MsgResult::OK}}},
                      ScriptCase{"emptyScript", "", {{MsgButtons::YesNo, MsgResult::Yes}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ScriptFileDialogs, inputBoxes_takeInputLinesCancelOrTheirDefault) {
    testsupport::TempDir temp;
    // Trace: "input:k3x -find" gives its text; "input:" gives ""; Cancel gives ""; OK and No are
    // not input answers, so the suggested text is returned for each.
    WriteBytes(temp / "answers", "input:k3x -find\ninput:\nCancel\nOK\nNo\n");
    ScriptFileDialogs dialogs(temp / "answers", {});
    const InputBoxRequest box{"prompt", "title", "suggested"};
    EXPECT_EQ(dialogs.InputBox(box), "k3x -find");
    EXPECT_EQ(dialogs.InputBox(box), "");
    EXPECT_EQ(dialogs.InputBox(box), "");
    EXPECT_EQ(dialogs.InputBox(box), "suggested");
    EXPECT_EQ(dialogs.InputBox(box), "suggested");
    EXPECT_EQ(dialogs.InputBox(box), "suggested"); // script ran out
}

TEST(ScriptFileDialogs, missingScript_answersDefaults) {
    testsupport::TempDir temp;
    ScriptFileDialogs dialogs(temp / "no such file", {});
    // With no script file, the box returns its first button.
    EXPECT_EQ(dialogs.MessageBox({"t", "x", MsgButtons::AbortRetryIgnore, MsgIcon::Critical}),
              MsgResult::Abort);
}

TEST(ScriptFileDialogs, everyBox_isAppendedToTheLogAsOneLine) {
    testsupport::TempDir temp;
    WriteBytes(temp / "log", "earlier line\n");
    ScriptFileDialogs dialogs({}, temp / "log");
    // Boxes shown through the platform go to these dialogs; a MsgBox with no title is logged under
    // the platform title "Quarnel".
    const testsupport::ScopedPlatform scope{temp.Path(), {.dialogs = &dialogs, .title = "Quarnel"}};
    MsgBox("You have clicked a Orvane Featured Lyric link. Please note, Orvane must be open for "
           "these links to work.",
           MsgButtons::OK, MsgIcon::Information);
    MsgBox("line one\r\nline two\ttab \\ backslash", MsgButtons::OK, MsgIcon::None, "Titled");
    InputBox("Your name?", "Ask");
    // Each line is the title, a tab and the text, with CR, LF, tab and backslash escaped so that
    // one box stays on one line, appended after the existing content.
    EXPECT_EQ(ReadBytes(temp / "log"),
              "earlier line\n"
              "Quarnel\tYou have clicked a Orvane Featured Lyric link. Please note, Orvane must "
              "be open for these links to work.\n"
              "Titled\tline one\\r\\nline two\\ttab \\\\ backslash\n"
              "Ask\tYour name?\n");
}

TEST(ScriptFileDialogs, fromSettings_onlyWhenAsked) {
    testsupport::TempDir temp;
    const testsupport::ScopedPlatform scope{temp.Path(), nullptr};
    // With no settings there are no script dialogs; once DialogScript is set, the answers come
    // from it and the log goes to the DialogLog file.
    EXPECT_EQ(DialogsFromSettings(), nullptr);

    WriteBytes(temp / "answers", "No\n");
    Config::Instance().Set("DialogScript", (temp / "answers").string());
    Config::Instance().Set("DialogLog", (temp / "log").string());
    const auto dialogs = DialogsFromSettings();
    ASSERT_NE(dialogs, nullptr);
    EXPECT_EQ(dialogs->MessageBox({"question", "t", MsgButtons::YesNo, MsgIcon::Question}),
              MsgResult::No);
    EXPECT_EQ(ReadBytes(temp / "log"), "t\tquestion\n");

    Config::Instance().Clear();
    Config::Instance().Set("DialogLog", (temp / "log2").string());
    // Clear drops DialogScript, so the log setting alone gives nullptr.
    EXPECT_EQ(DialogsFromSettings(), nullptr); // a log alone asks for nothing
}

namespace {
// A form whose timer makes a file at a given time (as another program would).
class FileMaker : public Form {
public:
    // On each tick it counts the tick and, once the loop clock has reached atMs, writes the file.
    FileMaker(std::filesystem::path file, std::int64_t atMs) : Form("FileMaker") {
        maker.Tick = [this, file = std::move(file), atMs] {
            ++ticks;
            if (Loop().NowMs() >= atMs) {
                WriteBytes(file, "");
            }
        };
    }
    Timer maker{*this, "maker", 100, true};
    int ticks = 0;
};
} // namespace

// Trace: the first box opens at 0 ms, the maker's timer ticks every 100 ms, and the seventh tick
// at 700 ms writes the go file, so the box closes answering No; the second box finds the file
// already there.
TEST(ScriptFileDialogs, untilFile_boxStaysOpenWithLoopRunningUntilFileExists) {
    testsupport::TempDir temp;
    WriteBytes(temp / "answers", "No until " + (temp / "go").string() + "\nYes until " +
                                     (temp / "go").string() + "\n");
    ScriptFileDialogs dialogs(temp / "answers", {});
    const testsupport::ScopedPlatform scope{temp.Path(), {.dialogs = &dialogs}};
    FileMaker maker(temp / "go", 700);
    maker.Load();
    EXPECT_EQ(MsgBox("first", MsgButtons::YesNo, MsgIcon::Question), MsgResult::No);
    EXPECT_EQ(Loop().NowMs(), 700); // open until the file came, the timers ticking meanwhile
    EXPECT_EQ(maker.ticks, 7);
    // The file is there already: the next box closes at once.
    EXPECT_EQ(MsgBox("second", MsgButtons::YesNo, MsgIcon::Question), MsgResult::Yes);
    EXPECT_EQ(Loop().NowMs(), 700);
}
