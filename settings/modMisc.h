#pragma once
#include <string>

namespace settings {

// True when the file can be opened for reading; false on any failure (no such file, a
// folder, an empty path, no access).
bool FileExists(const std::string& path);

} // namespace settings
