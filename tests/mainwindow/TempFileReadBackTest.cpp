/*
 * Checks ReadBackThroughTempFile, which takes a text and returns what comes back when it is read
 * through a file in the folder TMPDIR names. A parameterized suite pairs each input with its
 * expected read-back: line ends and item-separating commas drop out, blanks at an item's start are
 * skipped, and a leading quote keeps commas and line ends up to its closing quote. The other tests
 * check three things: the temporary folder is left as it was found, no other file in it is
 * touched, and an unusable folder gives empty text. Each test points TMPDIR at a folder of its own
 * through ScopedEnv.
 */
#include "mainwindow/TempFileReadBack.h"

#include "platform/text/CodePage.h"
#include "support/ScopedEnv.h"
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace mainwindow;
using testsupport::TempDir;

namespace {

// Every entry of the folder, in directory order; an empty result means no file was left behind.
std::vector<std::filesystem::path> Entries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        entries.push_back(e.path());
    }
    return entries;
}

// One row of the suite: name titles the instance (through PrintTo and the name generator), text is
// the input and readBack the exact expected result.
struct ReadBackCase {
    const char* name;
    std::string text;
    std::string readBack;
};

void PrintTo(const ReadBackCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadBackTest : public ::testing::TestWithParam<ReadBackCase> {
protected:
    TempDir temp; // TMPDIR of the tests, which must stay empty
    TempDir platformFolder;
    // Members are built in declaration order, so platformFolder exists before its path is handed
    // to ScopedPlatform.
    testsupport::ScopedPlatform platform{platformFolder.Path(), nullptr};
};

TEST_P(ReadBackTest, text_comesBackItemByItemJoined) {
    const testsupport::ScopedEnv tmp("TMPDIR", temp.Path().string());
    EXPECT_EQ(ReadBackThroughTempFile(GetParam().text), GetParam().readBack);
    // An empty folder after the call means the function's own file is gone too, including for the
    // "empty" row.
    EXPECT_TRUE(Entries(temp.Path()).empty());
}

// Worked example: "x, y" gives "xy", because the comma ends item "x" and the blank starts item "
// y" and is skipped; "a b  " keeps every blank, because none stands at an item's start. The last
// argument names each instance by its case, as in .../quotedComma.
INSTANTIATE_TEST_SUITE_P(
    ReadBackThroughTempFile, ReadBackTest,
    ::testing::Values(
        ReadBackCase{"threeLinesCrLf", "a\r\nb\r\nc", "abc"},
        ReadBackCase{"threeLinesLf", "a\nb\nc", "abc"}, ReadBackCase{"loneCr", "a\rb", "ab"},
        ReadBackCase{"commaAndBlank", "x, y", "xy"}, ReadBackCase{"quotedComma", "\"q,r\"", "q,r"},
        ReadBackCase{"quotedLineEnd", "\"a\r\nb\"", "a\r\nb"}, ReadBackCase{"empty", "", ""},
        ReadBackCase{"blanksAtLineStartSkipped", "a\r\n   b", "ab"},
        ReadBackCase{"blanksInsideAndAtEndKept", "a b  ", "a b  "},
        ReadBackCase{"emptyItems", ",,\r\n\r\n,", ""},
        ReadBackCase{"unclosedQuoteRunsToEnd", "\"open, never\r\nclosed", "open, never\r\nclosed"},
        ReadBackCase{"afterClosingQuoteKept", "\"ab\"cd,e", "abcde"},
        // Quotes inside an item that does not start with one stay: the hit markers survive.
        ReadBackCase{"replyLine",
                     "<result hid=\"k3x\" exactMatch=\"true\">\r\n<title>Hello, Goodbye</title>",
                     "<result hid=\"k3x\" exactMatch=\"true\"><title>HelloGoodbye</title>"},
        ReadBackCase{"codePageCharacters", "We\u2019ll caf\u00e9", "We\u2019ll caf\u00e9"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(ReadBackThroughTempFile, twoCalls_touchNoOtherFileAndLeaveNone) {
    TempDir temp;
    // Files that look like ours: none may be opened, replaced or removed.
    testsupport::WriteBytes(temp / "orvane-search-AAAAAA", "keep me");
    testsupport::WriteBytes(temp / "other.txt", "and me");
    // The write time is taken before the calls, so a rewrite with the same bytes would still show.
    const auto before = std::filesystem::last_write_time(temp / "orvane-search-AAAAAA");
    const testsupport::ScopedEnv tmp("TMPDIR", temp.Path().string());

    EXPECT_EQ(ReadBackThroughTempFile("a,b"), "ab");
    EXPECT_EQ(ReadBackThroughTempFile("c\r\nd"), "cd");

    // Exactly the two seeded files: neither call left a file of its own.
    EXPECT_EQ(Entries(temp.Path()).size(), 2u);
    EXPECT_EQ(testsupport::ReadBytes(temp / "orvane-search-AAAAAA"), "keep me");
    EXPECT_EQ(testsupport::ReadBytes(temp / "other.txt"), "and me");
    EXPECT_EQ(std::filesystem::last_write_time(temp / "orvane-search-AAAAAA"), before);
}

TEST(ReadBackThroughTempFile, unusableTemporaryFolder_givesEmptyText) {
    TempDir temp;
    testsupport::WriteBytes(temp / "a-file", "x");
    // One folder that does not exist and one path that is a regular file; for both the call must
    // return "" rather than throw.
    for (const auto& folder : {temp / "missing", temp / "a-file"}) {
        const testsupport::ScopedEnv tmp("TMPDIR", std::filesystem::path(folder).string());
        EXPECT_EQ(ReadBackThroughTempFile("some, text"), "") << folder;
    }
    // Only a-file remains: nothing was created beside it.
    EXPECT_EQ(Entries(temp.Path()).size(), 1u);
}

TEST(ReadBackThroughTempFile, unsetTmpDir_usesTmp) {
    // A ScopedEnv given only a name stands for TMPDIR unset; the result must still come back
    // joined.
    const testsupport::ScopedEnv tmp("TMPDIR");
    EXPECT_EQ(ReadBackThroughTempFile("x, y"), "xy");
}

} // namespace
