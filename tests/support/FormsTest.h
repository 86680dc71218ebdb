#pragma once
// Base fixture for tests that drive forms headless: a virtual clock, scripted dialogs, End()
// turned into an exception, a temporary program folder and an empty configuration.
#include "support/ScopedPlatform.h"
#include "support/TempDir.h"

#include "platform/forms/Dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

class FormsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the test's platform scope sets besides the defaults (the scripted dialogs are
    // always this fixture's own); a fixture overrides it for, e.g., another program title.
    virtual ScopedPlatform::Options PlatformOptions() const { return {}; }
    // The scope that holds the process-wide settings while the test runs.
    ScopedPlatform& Platform() { return *platform_; }

    // Maps a drive letter ("e:") to a folder (created when missing); replaces the map.
    void MapDrive(const std::string& drive, const std::filesystem::path& folder);
    void ClearDrives();
    // Makes an iPod folder (iPod_Control/iTunes/iTunesDB, notes/, contacts/) under temp.
    std::filesystem::path MakeIPodFolder(const std::string& name, bool notes = true,
                                         bool contacts = true);

    TempDir temp;
    std::filesystem::path programFolder;
    platform::ScriptedDialogs dialogs;

private:
    std::optional<ScopedPlatform> platform_;
    std::string drives_;
};

} // namespace testsupport
