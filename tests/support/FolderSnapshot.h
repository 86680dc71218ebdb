#pragma once
// Everything below a folder as it stands: for each entry (links not followed), its kind, mode,
// modification time and content (a file's length and a hash of its bytes, a link's target). Two
// snapshots are equal when nothing below the folder was created, removed or changed.
#include <filesystem>
#include <map>
#include <string>

namespace testsupport {

using FolderSnapshot = std::map<std::string, std::string>; // relative path -> its state

FolderSnapshot SnapshotOf(const std::filesystem::path& folder);

} // namespace testsupport
