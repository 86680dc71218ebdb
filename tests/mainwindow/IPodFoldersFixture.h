#pragma once
// An iPod folder (iTunesDB, Notes, Contacts) mapped as the drive c:, which the settings
// window's drive list selects when no settings file exists.
#include "support/FormsTest.h"

#include "platform/Failure.h"
#include "platform/forms/Form.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class IPodFoldersTest : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        ClearDrives();
        ipod = MakeIPodFolder("ipod");
        MapDrive("c:", ipod);
    }
    void TearDown() override {
        platform::FormInstance<settings::settings>::Reset();
        FormsTest::TearDown();
    }

    std::filesystem::path NotesRoot() const { return ipod / "Notes" / "Lyrics"; }
    std::filesystem::path ContactsRoot() const { return ipod / "Contacts" / "lyrics"; }

    // Every entry below folder (files and folders), relative to it, sorted.
    static std::vector<std::string> EntriesBelow(const std::filesystem::path& folder) {
        std::vector<std::string> entries;
        if (!std::filesystem::is_directory(folder)) {
            return entries;
        }
        for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
            entries.push_back(std::filesystem::relative(e.path(), folder).string());
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    // write must throw a Failure with a description and leave every entry below the iPod
    // folder as it was: no file or folder made, none removed.
    void ExpectFailsAndLeavesIPodAsItWas(const std::function<void()>& write) const {
        const auto before = EntriesBelow(ipod);
        try {
            write();
            ADD_FAILURE() << "no failure";
        } catch (const platform::Failure& f) {
            EXPECT_NE(std::string(f.Description()), "");
        }
        EXPECT_EQ(EntriesBelow(ipod), before);
    }

    std::filesystem::path ipod;
};

} // namespace testsupport
