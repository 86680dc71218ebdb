// The registry store through its functions, the desktop registration of a URL scheme, and
// ShellOpen of a registered scheme, all in temporary folders.
#include "support/RecordingHandler.h"
#include "support/ScopedEnv.h"
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include "platform/config/Config.h"
#include "platform/fs/FileSystem.h"
#include "platform/registry/CommandLine.h"
#include "platform/registry/DesktopRegistration.h"
#include "platform/registry/Registry.h"
#include "platform/shell/Shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

using namespace platform::registry;
namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::ScopedEnv;
using testsupport::WriteBytes;

namespace {

// Relative to HKEY_LOCAL_MACHINE, unlike the full paths used when the store's text is parsed
// directly.
const std::string kClasses = "SOFTWARE\\Classes\\orvane";

class RegistryTest : public ::testing::Test {
protected:
    // What the relay writes on every run.
    void WriteLinkScheme(const std::string& command) {
        // Marks the key as a URL protocol with an empty value, then sets the unnamed value of its
        // shell\open\command subkey; a failing ASSERT ends only this helper, not the calling test.
        Key key;
        Key sub;
        ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, kClasses, key), Result::Success);
        ASSERT_EQ(RegSetValueEx(key, "URL Protocol", ""), Result::Success);
        ASSERT_EQ(RegCreateKey(key, "shell\\open\\command", sub), Result::Success);
        ASSERT_EQ(RegSetValueEx(sub, "", command), Result::Success);
    }

    std::string Query(const Key& parent, const std::string& path, const std::string& name) {
        Key key;
        std::string text = "<none>";
        if (RegOpenKey(parent, path, key) == Result::Success) {
            RegQueryValueEx(key, name, text);
        }
        return text;
    }

    // Members are built in order: the temp folder first, then a platform rooted in it, then XDG
    // config and data homes inside it, so the store, desktop entry and mimeapps.list all stay in
    // the temp folder.
    testsupport::TempDir temp;
    testsupport::ScopedPlatform scope{temp.Path(), nullptr};
    ScopedEnv config{"XDG_CONFIG_HOME", (temp / "config").string()};
    ScopedEnv data{"XDG_DATA_HOME", (temp / "data").string()};
    // A quoted program path followed by %1, the form the relay registers.
    const std::string relay = R"("/opt/orvane/quarnel" %1)";
};

} // namespace

TEST_F(RegistryTest, store_defaultsBelowConfigHome_settingMovesIt) {
    // By default the store sits at <config home>/orvane/registry; the Registry setting moves it,
    // and the next write creates only the new file.
    EXPECT_EQ(StorePath(), temp / "config" / "orvane" / "registry");
    platform::Config::Instance().Set("Registry", (temp / "elsewhere" / "reg").string());
    EXPECT_EQ(StorePath(), temp / "elsewhere" / "reg");
    WriteLinkScheme(relay);
    EXPECT_TRUE(fs::exists(temp / "elsewhere" / "reg"));
    EXPECT_FALSE(fs::exists(temp / "config" / "orvane" / "registry"));
}

TEST_F(RegistryTest, linkScheme_roundTripThroughTheFile) {
    WriteLinkScheme(relay);
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kClasses, "URL Protocol"), "");
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kClasses + "\\shell\\open\\command", ""), relay);
    // Names ignore case, and the classes root shows the machine's classes.
    EXPECT_EQ(Query(HKEY_CLASSES_ROOT, "ORVANE\\Shell\\Open\\Command", ""), relay);
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kClasses, "url protocol"), "");
    const auto text = ReadBytes(StorePath());
    // In the file the unnamed value is written as @, and the command's inner quotes are escaped as
    // \".
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\orvane]\n\"URL Protocol\"=\"\"\n"),
              std::string::npos);
    EXPECT_NE(text.find("@=\"\\\"/opt/orvane/quarnel\\\" %1\"\n"), std::string::npos);
}

TEST_F(RegistryTest, everyRun_leavesBothValuesWhateverTheyHeld) {
    // The store starts with a wrong URL Protocol, a stale command and unrelated values; two runs
    // must leave only the two scheme values changed, and the second run must change nothing
    // further.
    WriteBytes(StorePath(),
               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\orvane]\n"
               "\"URL Protocol\"=\"junk\"\n"
               "\"Other\"=\"kept\"\n"
               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\orvane\\shell\\open\\command]\n"
               "@=\"/old/path %1\"\n"
               "[HKEY_CURRENT_USER\\Software\\Mine]\n"
               "@=\"mine\"\n");
    WriteLinkScheme(relay);
    WriteLinkScheme(relay);
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kClasses, "URL Protocol"), "");
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kClasses + "\\shell\\open\\command", ""), relay);
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, kClasses, "Other"), "kept");
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Mine", ""), "mine");
}

TEST_F(RegistryTest, missingAndInvalid_areReportedNotStored) {
    Key key;
    // A failed open leaves the key closed, and writing through a closed key is refused as
    // InvalidName.
    EXPECT_EQ(RegOpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", key), Result::NotFound);
    EXPECT_FALSE(key.IsOpen());
    EXPECT_EQ(RegSetValueEx(key, "", "x"), Result::InvalidName);
    // A control character in a path part, or a part of 256 characters, is refused before anything
    // is created.
    EXPECT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\bad\nname", key), Result::InvalidName);
    EXPECT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\" + std::string(256, 'k'), key),
              Result::InvalidName);
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Good", key), Result::Success);
    std::string text;
    EXPECT_EQ(RegQueryValueEx(key, "absent", text), Result::NotFound);
    EXPECT_EQ(RegSetValueEx(key, "bad\tname", "x"), Result::InvalidName);
    // Values cannot be set directly on a hive.
    EXPECT_EQ(RegSetValueEx(HKEY_LOCAL_MACHINE, "at root", "x"), Result::InvalidName);
    // Passes if no store file exists or the file holds no "bad" text: none of the refused calls
    // may write.
    EXPECT_FALSE(fs::exists(temp / "config" / "orvane" / "registry") &&
                 ReadBytes(StorePath()).find("bad") != std::string::npos);
}

TEST_F(RegistryTest, storeTooLargeToRead_isNotOverwritten) {
    fs::create_directories(StorePath().parent_path());
    WriteBytes(StorePath(), "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Keep]\n");
    // The file is extended without writing data; the create call then fails with StoreFailed
    // rather than replacing a store it could not read, and the size check shows the file is
    // untouched.
    fs::resize_file(StorePath(), 17 * 1024 * 1024); // sparse: past the store's bound
    Key key;
    EXPECT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, kClasses, key), Result::StoreFailed);
    EXPECT_EQ(fs::file_size(StorePath()), 17u * 1024 * 1024);
    // A lookup through the unreadable store yields an empty command.
    EXPECT_EQ(SchemeCommand("orvane"), "");
}

TEST_F(RegistryTest, schemeCommand_writesDesktopEntryAndDefaultHandler) {
    fs::create_directories(temp / "config");
    // The handler line goes at the end of the Default Applications section, before its blank line;
    // every other line stays unchanged.
    WriteBytes(temp / "config" / "mimeapps.list", "[Default Applications]\n"
                                                  "text/plain=editor.desktop\n"
                                                  "\n"
                                                  "[Added Associations]\n"
                                                  "text/plain=editor.desktop;\n");
    WriteLinkScheme(relay);
    EXPECT_EQ(ReadBytes(temp / "data" / "applications" / "orvane-orvane-handler.desktop"),
              DesktopEntryText("orvane", relay));
    EXPECT_EQ(ReadBytes(temp / "config" / "mimeapps.list"),
              "[Default Applications]\n"
              "text/plain=editor.desktop\n"
              "x-scheme-handler/orvane=orvane-orvane-handler.desktop\n"
              "\n"
              "[Added Associations]\n"
              "text/plain=editor.desktop;\n");
}

// Only the unnamed value of the command key below SOFTWARE\Classes registers a desktop handler; a
// named value there, or the same subpath below another key, does not.
TEST_F(RegistryTest, otherValues_doNotTouchTheDesktop) {
    Key key;
    ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, kClasses + "\\shell\\open\\command", key),
              Result::Success);
    ASSERT_EQ(RegSetValueEx(key, "Named", relay), Result::Success);
    ASSERT_EQ(
        RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Other\\orvane\\shell\\open\\command", key),
        Result::Success);
    ASSERT_EQ(RegSetValueEx(key, "", relay), Result::Success);
    EXPECT_FALSE(fs::exists(temp / "data" / "applications"));
    EXPECT_FALSE(fs::exists(temp / "config" / "mimeapps.list"));
}

TEST_F(RegistryTest, desktopFoldersUnusable_storeStillWrittenSilently) {
    // A file stands where the data home's parent folder should be, so no desktop folder can be
    // made; WriteLinkScheme's asserts show that the store write still succeeds.
    WriteBytes(temp / "blocker", "a file where folders should be");
    ScopedEnv badData{"XDG_DATA_HOME", (temp / "blocker" / "data").string()};
    platform::Config::Instance().Set("Registry", (temp / "store" / "registry").string());
    WriteLinkScheme(relay);
    EXPECT_EQ(SchemeCommand("orvane"), relay);
    EXPECT_FALSE(fs::exists(temp / "config" / "mimeapps.list"));
}

TEST_F(RegistryTest, xdgMime_namesTheRegisteredHandler) {
    // Skipped where xdg-mime is absent; the desktop name is fixed so the query does not depend on
    // the desktop of the machine running the test.
    if (std::system("command -v xdg-mime >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "xdg-utils is not installed";
    }
    WriteLinkScheme(relay);
    ScopedEnv desktop{"XDG_CURRENT_DESKTOP", "X-Generic"};
    FILE* out = ::popen("xdg-mime query default x-scheme-handler/orvane 2>/dev/null", "r");
    ASSERT_NE(out, nullptr);
    char buffer[256] = {};
    // Reads at most 255 bytes; the expected answer is much shorter than that.
    const auto n = std::fread(buffer, 1, sizeof buffer - 1, out);
    ::pclose(out);
    EXPECT_EQ(std::string(buffer, n), "orvane-orvane-handler.desktop\n");
}

TEST_F(RegistryTest, schemeCommand_looksUpRegisteredSchemesOnly) {
    WriteLinkScheme(relay);
    EXPECT_EQ(SchemeCommand("orvane"), relay);
    // Scheme names ignore case; a backslash is refused, so a scheme name cannot reach a subkey,
    // and an empty name finds nothing.
    EXPECT_EQ(SchemeCommand("ORVANE"), relay);
    EXPECT_EQ(SchemeCommand("http"), "");
    EXPECT_EQ(SchemeCommand("orvane\\shell"), "");
    EXPECT_EQ(SchemeCommand(""), "");
}

TEST(RegistrySchemeOf, schemeOfAddress) {
    // Worked cases: the scheme is the text before the first colon, "https" even though the path
    // holds another colon; a single letter counts as a drive; an empty or digit-led start gives
    // "".
    EXPECT_EQ(SchemeOf("orvane:\\\\k3x -find"), "orvane");
    EXPECT_EQ(SchemeOf("https://example.org/a:b"), "https");
    EXPECT_EQ(SchemeOf("c:\\notes"), ""); // a drive, not a scheme
    EXPECT_EQ(SchemeOf("no scheme here"), "");
    EXPECT_EQ(SchemeOf(":x"), "");
    EXPECT_EQ(SchemeOf("1ab:x"), "");
}

TEST_F(RegistryTest, shellOpen_registeredScheme_startsItsCommandWithTheAddressAsOneArgument) {
    const auto script = temp / "my handler.sh";
    const auto outFile = temp / "argument.txt";
    // The script writes its argument count and first argument to a .part file and then renames it,
    // so the waiting loop never reads a half-written file; the blank in the script's name checks
    // that the program path is quoted.
    WriteBytes(script, "#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$1\" > \"" + outFile.string() +
                           ".part\" && mv \"" + outFile.string() + ".part\" \"" + outFile.string() +
                           "\"\n");
    fs::permissions(script, fs::perms::owner_all);
    WriteLinkScheme("\"" + script.string() + "\" %1");

    // The address carries a quote, a shell command substitution and %1; it must arrive as exactly
    // one literal argument, and neither file may be created.
    const std::string address = "orvane:\\\\k3x -find\"; touch '" + (temp / "pwned").string() +
                                "' $(touch " + (temp / "pwned2").string() + ") %1";
    platform::ShellOpen(address);
    // Polls every 10 ms for up to 5 s, since the handler runs as a separate process.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!fs::exists(outFile) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ReadBytes(outFile), "1\n" + address);
    EXPECT_FALSE(fs::exists(temp / "pwned"));
    EXPECT_FALSE(fs::exists(temp / "pwned2"));
}

class RegistryShellOpen : public RegistryTest,
                          public ::testing::WithParamInterface<testsupport::AwkwardName> {};

TEST_P(RegistryShellOpen, shellOpen_relayInAwkwardFolder_startsItWithTheAddress) {
    // The handler sits in a folder with an awkward name, and the command is built with
    // QuotedProgram as the relay builds it.
    const auto program = temp / GetParam().folder / "quarnel";
    const auto record = temp / "record";
    testsupport::WriteRecordingHandler(program, record);
    // The command the relay registers for itself.
    WriteLinkScheme(QuotedProgram(program.string()) + " %1");

    // Holds $HOME, backticks, %1, %u and a trailing quote, all of which must reach the handler
    // unchanged as its one argument.
    const std::string address = R"(orvane:\\k3x -find $HOME `id` %1 %u")";
    platform::ShellOpen(address);
    const auto start = testsupport::WaitForStart(record, 10000);
    ASSERT_TRUE(start.has_value());
    // Expects the handler's own path, an argument count of "1" and the unchanged address.
    EXPECT_EQ(*start, (testsupport::HandlerStart{program.string(), "1", address}));
}

INSTANTIATE_TEST_SUITE_P(Names, RegistryShellOpen,
                         ::testing::ValuesIn(testsupport::AwkwardFolderNames()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });
