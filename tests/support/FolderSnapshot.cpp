/*
 * Walks a folder recursively and keys each entry's state by its path relative to the folder. The
 * state holds its mode and nanosecond modification time, plus a regular file's length and
 * std::hash of its bytes, or a link's target.
 */
#include "support/FolderSnapshot.h"

#include "support/TempDir.h"

#include <sys/stat.h>

#include <functional>

namespace testsupport {

FolderSnapshot SnapshotOf(const std::filesystem::path& folder) {
    FolderSnapshot snapshot;
    std::error_code ec;
    // An iteration error ends the walk quietly, returning only the entries gathered so far.
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const auto& path = it->path();
        struct stat st {};
        // lstat describes a link itself, not its target. An entry that vanished or cannot be read
        // is left out.
        if (::lstat(path.c_str(), &st) != 0) {
            continue;
        }
        std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) +
                            "." + std::to_string(st.st_mtim.tv_nsec);
        if (S_ISREG(st.st_mode)) {
            const std::string bytes = ReadBytes(path);
            state += " file of " + std::to_string(bytes.size()) + " bytes, hash " +
                     std::to_string(std::hash<std::string>{}(bytes));
        } else if (S_ISLNK(st.st_mode)) {
            state += " link " + std::filesystem::read_symlink(path).string();
        }
        // Relative keys let snapshots of the same folder compare equal wherever it sits.
        snapshot[std::filesystem::relative(path, folder).string()] = state;
    }
    return snapshot;
}

} // namespace testsupport
