/*
 * Resolves the user's home, configuration and data folders from environment variables, falling
 * back to the account database and then to the XDG defaults below the home folder.
 */
#include "platform/registry/XdgFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform::registry {
namespace {
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value fails the '/' test too, so unset, empty and relative values all give an empty
    // path.
    if (value == nullptr || *value != '/') {
        return {};
    }
    return value;
}
} // namespace

std::filesystem::path HomeFolder() {
    if (auto home = AbsoluteFromEnvironment("HOME"); !home.empty()) {
        return home;
    }
    // Without a usable $HOME, the account entry of the effective user supplies the folder, and "/"
    // is the last resort.
    if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return "/";
}

std::filesystem::path ConfigHome() {
    auto folder = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
    return folder.empty() ? HomeFolder() / ".config" : folder;
}

std::filesystem::path DataHome() {
    auto folder = AbsoluteFromEnvironment("XDG_DATA_HOME");
    return folder.empty() ? HomeFolder() / ".local" / "share" : folder;
}

} // namespace platform::registry
