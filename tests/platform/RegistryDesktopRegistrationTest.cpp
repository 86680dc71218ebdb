// The desktop entry of a registered scheme, run by the desktop's own lookup (GLib's gio):
// the relay's folder may hold any character a quoting level treats specially.
#include "support/RecordingHandler.h"
#include "support/ScopedEnv.h"
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include "platform/config/Config.h"
#include "platform/registry/CommandLine.h"
#include "platform/registry/DesktopRegistration.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace platform::registry;
using testsupport::AwkwardName;
using testsupport::ScopedEnv;

namespace {

// The address a browser hands over, with characters a shell or a field code would take.
const std::string kAddress = R"(orvane:\\k3x -find $HOME `id` %u)";

// Runs gio with the arguments and waits for it; its exit status, or -1.
int RunGio(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>("gio")};
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, "gio", nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class RegistryDesktopRegistration : public ::testing::TestWithParam<AwkwardName> {
protected:
    void SetUp() override {
        if (std::system("command -v gio >/dev/null 2>&1") != 0) {
            GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
        }
        platform::Config::Instance().Set("Registry", (temp / "registry").string());
        std::filesystem::create_directories(temp / "system-data");
    }

    // Registers the scheme as the relay does, for a relay at program.
    static void RegisterRelay(const std::filesystem::path& program) {
        Key scheme;
        Key command;
        ASSERT_EQ(RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\orvane", scheme),
                  Result::Success);
        ASSERT_EQ(RegSetValueEx(scheme, "URL Protocol", ""), Result::Success);
        ASSERT_EQ(RegCreateKey(scheme, "shell\\open\\command", command), Result::Success);
        ASSERT_EQ(RegSetValueEx(command, "", QuotedProgram(program.string()) + " %1"),
                  Result::Success);
    }

    testsupport::TempDir temp;
    testsupport::ScopedPlatform scope{temp.Path(), nullptr};
    // Only the test's own desktop entries and defaults are seen.
    ScopedEnv data{"XDG_DATA_HOME", (temp / "data").string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (temp / "config").string()};
    ScopedEnv systemData{"XDG_DATA_DIRS", (temp / "system-data").string()};
};

} // namespace

TEST_P(RegistryDesktopRegistration, gioOpen_relayInAwkwardFolder_startsItWithTheAddress) {
    const auto program = temp / GetParam().folder / "quarnel";
    const auto record = temp / "record";
    testsupport::WriteRecordingHandler(program, record);
    RegisterRelay(program);

    // The lookup a browser makes: the scheme's default handler, then its Exec line.
    ASSERT_EQ(RunGio({"open", kAddress}), 0);
    const auto start = testsupport::WaitForStart(record, 10000);
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(*start, (testsupport::HandlerStart{program.string(), "1", kAddress}));
}

TEST_P(RegistryDesktopRegistration, gioLaunch_entryOfAwkwardFolder_isValidAndRunsTheRelay) {
    const auto program = temp / GetParam().folder / "quarnel";
    const auto record = temp / "record";
    testsupport::WriteRecordingHandler(program, record);
    RegisterRelay(program);

    const auto entry = temp / "data" / "applications" / DesktopFileName("orvane");
    ASSERT_EQ(RunGio({"launch", entry.string(), kAddress}), 0);
    const auto start = testsupport::WaitForStart(record, 10000);
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->program, program.string());
    EXPECT_EQ(start->firstArgument, kAddress);
}

INSTANTIATE_TEST_SUITE_P(Names, RegistryDesktopRegistration,
                         ::testing::ValuesIn(testsupport::AwkwardFolderNames()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });
