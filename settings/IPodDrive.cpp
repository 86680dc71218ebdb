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
    platform::fs::RequireNoLink(drive + pathBelowDrive);
    return platform::fs::FileExists(drive + pathBelowDrive);
}

bool IPodFolderExists(const std::string& pathBelowDrive) {
    const std::string drive = IPodDrive();
    if (drive.empty()) {
        return false;
    }
    platform::fs::RequireNoLink(drive + pathBelowDrive);
    return platform::fs::FolderExists(drive + pathBelowDrive);
}

} // namespace settings
