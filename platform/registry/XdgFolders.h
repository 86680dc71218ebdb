#pragma once
// The user's folders after the XDG Base Directory rules: a variable that is unset, empty or
// not an absolute path counts as unset.
#include <filesystem>

namespace platform::registry {

// $HOME, else the home folder of the user's account.
std::filesystem::path HomeFolder();
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path ConfigHome();
// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path DataHome();

} // namespace platform::registry
