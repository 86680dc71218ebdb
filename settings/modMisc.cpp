/*
 * Lets the settings code test for a file under its own namespace.
 */
#include "settings/modMisc.h"

#include "platform/fs/FileSystem.h"

namespace settings {

bool FileExists(const std::string& path) {
    return platform::fs::FileExists(path);
}

} // namespace settings
