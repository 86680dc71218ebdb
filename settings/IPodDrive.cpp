#include "settings/IPodDrive.h"

#include "platform/fs/Drives.h"

namespace settings {

std::string CurrentIPodDrive() {
    // Until the settings window exists: the drive list's own default (c:, else the first).
    const auto drives = platform::fs::ListDrives();
    for (const auto& d : drives) {
        if (d.drive == "c:") {
            return d.drive;
        }
    }
    return drives.empty() ? std::string() : drives.front().drive;
}

} // namespace settings
