#pragma once
#include <string>

namespace settings {

// The iPod drive text as the settings window's drive list gives it ("e:"), read at each use.
std::string CurrentIPodDrive();

} // namespace settings
