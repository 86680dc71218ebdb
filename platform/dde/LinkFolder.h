#pragma once
// Where the link channel's sockets live: one socket per source (application, topic) in a
// folder private to the user (mode 0700, owned by the user, not a symbolic link).
//
// The folder is, in this order: the one set by SetLinkFolder, the setting LinkFolder, the
// folder orvane-dde of $XDG_RUNTIME_DIR, or /tmp/orvane-dde-<uid>.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::dde {

// Points the channel at another folder (tests); the empty path restores the default.
void SetLinkFolder(const std::filesystem::path& folder);
std::filesystem::path LinkFolder();

// Makes the folder (mode 0700, parents as needed) when it is missing. Throws
// platform::Failure when it cannot be made or is not private to this user; its description
// is UnusableFolderMessage.
void MakePrivateFolder(const std::filesystem::path& folder);
// True when the folder exists, is a real folder, belongs to this user and no one else may
// enter it.
bool IsPrivateFolder(const std::filesystem::path& folder);

struct FolderCheck {
    enum class State { Private, Missing, Unusable };
    State state = State::Missing;
    // For an unusable folder, what is wrong with it ("it is a symbolic link").
    std::string problem;
};
FolderCheck CheckFolder(const std::filesystem::path& folder);
// The message that tells the user which folder cannot be used and why.
std::string UnusableFolderMessage(const std::filesystem::path& folder, const std::string& problem);

// The socket's file name: the same for names that differ only in letter case, and never a
// path (every character but lower-case letters, digits, '-' and '_' is escaped).
std::string SocketName(std::string_view application, std::string_view topic);
// The socket's path in the link folder. Throws platform::Failure when it is too long for a
// socket address.
std::filesystem::path SocketPath(std::string_view application, std::string_view topic);

} // namespace platform::dde
