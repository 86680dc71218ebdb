/*
 * Tests how commands of registered URL handlers are handled. SplitCommandLine splits by Windows
 * rules, and QuotedProgram produces text it splits back. ExpandCommand puts the address in place
 * of %1 as one argument. DesktopExecLine turns a command line into a desktop entry's Exec value,
 * and WithDefaultApplication edits a default-applications list. The suites also cover the scheme
 * name check and the whole desktop entry text. Each parameterised suite pairs an input with its
 * exact output and names the case by its name field.
 */
#include "platform/registry/CommandLine.h"
#include "platform/registry/DesktopRegistration.h"

#include <gtest/gtest.h>

using namespace platform::registry;
using Args = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string line;
    Args args;
};

class RegistryCommandLineSplit : public ::testing::TestWithParam<SplitCase> {};

// The program token keeps its backslashes. In later tokens, backslashes count only before a quote:
// 2n of them give n backslashes and the quote toggles quoting, while 2n+1 give n and a literal
// quote. So a\\"b c" gives a\b c, and "" inside quotes gives one quote.
TEST_P(RegistryCommandLineSplit, split_followsWindowsRules) {
    EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().args);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryCommandLineSplit,
    ::testing::Values(
        SplitCase{"registeredRelay", R"("/opt/orvane/quarnel" %1)", {"/opt/orvane/quarnel", "%1"}},
        SplitCase{"blanksAndTabs", "/usr/bin/prog a  b\tc ", {"/usr/bin/prog", "a", "b", "c"}},
        SplitCase{"programKeepsBackslashes",
                  R"("C:\Program Files\x.exe" "a b" c)",
                  {R"(C:\Program Files\x.exe)", "a b", "c"}},
        SplitCase{"evenBackslashesBeforeQuote", R"(p a\\"b c")", {"p", R"(a\b c)"}},
        SplitCase{"oddBackslashesBeforeQuote", R"(p a\\\"b)", {"p", R"(a\"b)"}},
        SplitCase{"backslashesElsewhere", R"(p a\\b\)", {"p", R"(a\\b\)"}},
        SplitCase{"doubledQuoteInsideQuotes", R"(p "a""b")", {"p", R"(a"b)"}},
        SplitCase{"doubledQuoteInQuotedProgram", R"("/opt/a""b/q" %1)", {R"(/opt/a"b/q)", "%1"}},
        SplitCase{"emptyQuotedProgram", R"("" %1)", {"", "%1"}},
        SplitCase{"emptyQuotedArgument", R"(p "")", {"p", ""}},
        SplitCase{"blankOnly", "  \t ", {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RegistryCommandLine, quotedProgram_splitsBackToThePath) {
    // Paths with quotes, a backslash before a quote, blanks or "%1" must all split back from
    // QuotedProgram's output unchanged.
    for (const std::string path : {"/opt/orvane/quarnel", R"(/opt/a"b/q)", R"(/o/""/q)",
                                   R"(/opt/a\"b/q)", "/opt/my apps/q", "/opt/%1/q"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(SplitCommandLine(QuotedProgram(path) + " %1"), (Args{path, "%1"}));
    }
    EXPECT_EQ(QuotedProgram(R"(/opt/a"b/q)"), R"("/opt/a""b/q")");
}

// The address stays one argument with its backslashes, quotes, "$(...)" and its own "%1" left as
// they are. A "%1" in the program token is never replaced, though one inside a later token such as
// "--url=%1" is. Without "%1" the address is dropped, and an empty program gives no arguments at
// all.
TEST(RegistryCommandLine, expand_addressStaysOneArgumentAndNeverPicksTheProgram) {
    const std::string address = "orvane:\\\\k3x -find\"; $(touch x) %1";
    EXPECT_EQ(ExpandCommand(R"("/opt/orvane/quarnel" %1)", address),
              (Args{"/opt/orvane/quarnel", address}));
    EXPECT_EQ(ExpandCommand(R"("/opt/%1/q" --url=%1 x)", "orvane:a"),
              (Args{"/opt/%1/q", "--url=orvane:a", "x"}));
    EXPECT_EQ(ExpandCommand(R"("/opt/q")", "orvane:a"), (Args{"/opt/q"}));
    EXPECT_TRUE(ExpandCommand(R"("" %1)", "orvane:a").empty());
    EXPECT_TRUE(ExpandCommand("", "orvane:a").empty());
}

struct ExecCase {
    const char* name;
    std::string commandLine;
    std::string exec; // as written in the desktop entry file
};

class RegistryDesktopExec : public ::testing::TestWithParam<ExecCase> {};

TEST_P(RegistryDesktopExec, execLine_isQuotedAndEscapedForTheDesktopEntry) {
    EXPECT_EQ(DesktopExecLine(GetParam().commandLine), GetParam().exec);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryDesktopExec,
    ::testing::Values(
        ExecCase{"plainPath", R"("/opt/orvane/quarnel" %1)", "/opt/orvane/quarnel %u"},
        ExecCase{"pathWithBlank", R"("/opt/my apps/quarnel" %1)", R"("/opt/my apps/quarnel" %u)"},
        // $ is escaped by a backslash inside the quotes, and that backslash again in the file.
        ExecCase{"pathWithDollar", R"("/opt/a$b/q" %1)", R"("/opt/a\\$b/q" %u)"},
        ExecCase{"pathWithBackslash", R"("/opt/a\b/q" %1)", R"("/opt/a\\\\b/q" %u)"},
        // GLib looks for the program as written, %% and all: the shell's exec starts it.
        ExecCase{"pathWithPercent", R"("/opt/100%/q" %1)",
                 R"(/bin/sh -c "exec \\"\\$0\\" \\"\\$@\\"" /opt/100%%/q %u)"},
        ExecCase{"pathWithQuote", R"("/opt/a""b/q" %1)", R"("/opt/a\\"b/q" %u)"},
        ExecCase{"pathWithBacktick", R"("/opt/a`b/q" %1)", R"("/opt/a\\`b/q" %u)"},
        ExecCase{"argumentWithQuote", R"(/p "say ""hi""" %1)", R"(/p "say \\"hi\\"" %u)"},
        ExecCase{"emptyArgument", R"(/p "" %1)", R"(/p "" %u)"},
        ExecCase{"addressTakenOnce", R"(/p %1 %1)", "/p %u"},
        ExecCase{"noAddress", R"(/p -x)", "/p -x"}, ExecCase{"controlCharacter", "/p\x01q %1", ""},
        ExecCase{"noProgram", "", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct MimeAppsCase {
    const char* name;
    std::string before;
    std::string after;
};

class RegistryMimeApps : public ::testing::TestWithParam<MimeAppsCase> {};

TEST_P(RegistryMimeApps, defaultHandler_isSetAndOtherLinesKept) {
    // The pair goes under [Default Applications]; a group missing from the text is added at the
    // end after a blank line. An existing key, with or without spaces around "=", is replaced
    // where it stands, while the same key under another group stays. A missing final newline is
    // added, and existing CRLF endings are kept while the added line ends in "\n".
    EXPECT_EQ(WithDefaultApplication(GetParam().before, "x-scheme-handler/orvane", "h.desktop"),
              GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegistryMimeApps,
    ::testing::Values(
        MimeAppsCase{"noFile", "", "[Default Applications]\nx-scheme-handler/orvane=h.desktop\n"},
        MimeAppsCase{"otherGroupOnly", "[Added Associations]\ntext/plain=a.desktop;\n",
                     "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\n"
                     "x-scheme-handler/orvane=h.desktop\n"},
        MimeAppsCase{"groupWithOtherDefaults",
                     "[Default Applications]\ntext/plain=a.desktop\n\n[Added Associations]\n"
                     "x-scheme-handler/orvane=old.desktop;\n",
                     "[Default Applications]\ntext/plain=a.desktop\n"
                     "x-scheme-handler/orvane=h.desktop\n\n[Added Associations]\n"
                     "x-scheme-handler/orvane=old.desktop;\n"},
        MimeAppsCase{"oldDefaultReplacedInPlace",
                     "# mine\n[Default Applications]\nx-scheme-handler/orvane = old.desktop\n"
                     "text/plain=a.desktop",
                     "# mine\n[Default Applications]\nx-scheme-handler/orvane=h.desktop\n"
                     "text/plain=a.desktop\n"},
        MimeAppsCase{"crlfLinesKept", "[Default Applications]\r\ntext/plain=a.desktop\r\n",
                     "[Default Applications]\r\ntext/plain=a.desktop\r\n"
                     "x-scheme-handler/orvane=h.desktop\n"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(RegistryDesktopEntry, schemesAndEntryText) {
    // A scheme must start with a letter and be longer than one character; later characters may be
    // letters, digits, "+", "." or "-", but not blanks, "/" or ":".
    EXPECT_TRUE(IsUrlScheme("orvane"));
    EXPECT_TRUE(IsUrlScheme("web+x.y-z1"));
    for (const char* bad : {"", "c", "1ab", "a b", "ab/", "a:b"}) {
        EXPECT_FALSE(IsUrlScheme(bad)) << bad;
    }
    // The scheme is lowercased into the file name.
    EXPECT_EQ(DesktopFileName("Orvane"), "orvane-orvane-handler.desktop");
    // Name is the program's file name, and Exec comes from the same conversion DesktopExecLine
    // makes; an empty command gives no entry text.
    EXPECT_EQ(DesktopEntryText("orvane", R"("/opt/orvane/quarnel" %1)"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=quarnel\n"
              "Comment=Opens orvane: links\n"
              "Exec=/opt/orvane/quarnel %u\n"
              "Terminal=false\n"
              "NoDisplay=true\n"
              "MimeType=x-scheme-handler/orvane;\n");
    EXPECT_EQ(DesktopEntryText("orvane", ""), "");
}
