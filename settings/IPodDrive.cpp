#include "settings/IPodDrive.h"

#include "platform/Failure.h"
#include "platform/fs/FileSystem.h"
#include "settings/settings.h"

#include <cctype>

namespace settings {
namespace {

// A drive text is a letter and a colon; anything else is no drive at all.
bool IsDrive(const std::string& drive) {
    return drive.size() == 2 && drive[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(drive[0])) != 0;
}

// The test of what lies at the path below the iPod drive: false without a drive, the link
// failure for a link on the way or at the end (the test alone would only say false).
bool ExistsBelowIPod(const std::string& pathBelowDrive, bool (*exists)(std::string_view)) {
    const std::string drive = IPodDrive();
    if (drive.empty()) {
        return false;
    }
    platform::fs::RequireNoLink(drive + pathBelowDrive);
    return exists(drive + pathBelowDrive);
}

} // namespace

std::string CurrentIPodDrive() {
    return SettingsWindow().ipodlocation.Drive();
}

std::string IPodDrive() {
    const std::string drive = CurrentIPodDrive();
    return IsDrive(drive) ? drive : std::string();
}

std::string IPodPath(const std::string& pathBelowDrive) {
    const std::string drive = IPodDrive();
    if (drive.empty()) {
        platform::Fail(platform::FailureKind::DeviceUnavailable);
    }
    return drive + pathBelowDrive;
}

bool IPodFileExists(const std::string& pathBelowDrive) {
    const std::string drive = IPodDrive();
    if (drive.empty()) {
        return false;
    }
    // One look at the entry, never opened: a link throws, a FIFO, socket or device is named for
    // what it is. Whether a file can be read, its open says.
    const auto entry = platform::fs::EntryOf(drive + pathBelowDrive);
    if (entry.kind == platform::fs::EntryKind::Other) {
        platform::Fail(platform::FailureKind::NotRegularFile, entry.below);
    }
    return entry.kind == platform::fs::EntryKind::RegularFile;
}

bool IPodFolderExists(const std::string& pathBelowDrive) {
    return ExistsBelowIPod(pathBelowDrive, platform::fs::FolderExists);
}

} // namespace settings
