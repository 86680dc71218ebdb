/*
 * Gives each test a ScopedPlatform over its temporary folder, with this fixture's scripted
 * dialogs. The drive map is kept as one "letter=folder;…" string and handed whole to the "Drives"
 * configuration value on every change.
 */
#include "support/FormsTest.h"

#include "platform/config/Config.h"

namespace testsupport {

void FormsTest::SetUp() {
    auto options = PlatformOptions();
    // Overrides any dialogs PlatformOptions set, so tests always read this fixture's dialogs.
    options.dialogs = &dialogs;
    platform_.emplace(temp.Path(), options);
    programFolder = platform_->ProgramFolder();
    // c: always exists, as on the program's own system.
    drives_.clear();
    MapDrive("c:", temp / "c");
}

void FormsTest::TearDown() {
    platform_.reset();
}

void FormsTest::MapDrive(const std::string& drive, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // ';' goes only between entries: c: then e: gives "c:=<temp>/c;e:=<temp>/e".
    if (!drives_.empty()) {
        drives_ += ';';
    }
    drives_ += drive + "=" + folder.string();
    // Mapping a letter again appends a second entry rather than replacing the first.
    platform::Config::Instance().Set("Drives", drives_);
}

void FormsTest::ClearDrives() {
    drives_.clear();
    platform::Config::Instance().Set("Drives", "");
}

std::filesystem::path FormsTest::MakeIPodFolder(const std::string& name, bool notes,
                                                bool contacts) {
    const auto root = temp / name;
    std::filesystem::create_directories(root / "iPod_Control" / "iTunes");
    // An empty iTunesDB is written, since only its presence is set up.
    WriteBytes(root / "iPod_Control" / "iTunes" / "iTunesDB", "");
    if (notes) {
        std::filesystem::create_directories(root / "Notes");
    }
    if (contacts) {
        std::filesystem::create_directories(root / "Contacts");
    }
    return root;
}

} // namespace testsupport
