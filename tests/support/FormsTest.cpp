#include "support/FormsTest.h"

#include "platform/App.h"
#include "platform/config/Config.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/shell/Shell.h"

namespace testsupport {

void FormsTest::SetUp() {
    programFolder = temp / "program";
    std::filesystem::create_directories(programFolder);
    platform::SetProgramFolder(programFolder);
    // Each test process takes its own instance lock, so parallel tests never see each other
    // as a running copy of the program.
    platform::SetInstanceLockFolder(temp / "locks");
    platform::Config::Instance().Clear();
    // c: always exists, as on the program's own system.
    drives_.clear();
    MapDrive("c:", temp / "c");
    platform::Loop().Reset();
    platform::Loop().UseVirtualClock();
    platform::SetDialogs(&dialogs);
    platform::SetEndHandler([] { throw platform::ProgramEnded{}; });
}

void FormsTest::TearDown() {
    platform::CollectRetiredForms();
    platform::Loop().Reset();
    platform::SetDialogs(nullptr);
    platform::SetEndHandler(nullptr);
    platform::Config::Instance().Clear();
    platform::SetProgramFolder({});
}

void FormsTest::MapDrive(const std::string& drive, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    if (!drives_.empty()) {
        drives_ += ';';
    }
    drives_ += drive + "=" + folder.string();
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
