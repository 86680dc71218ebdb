#include "settings/IPodDrive.h"

#include "settings/settings.h"

namespace settings {

std::string CurrentIPodDrive() {
    return SettingsWindow().ipodlocation.Drive();
}

} // namespace settings
