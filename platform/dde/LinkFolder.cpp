/*
 * Decides where link sockets live and whether that folder may be used. LinkFolder takes the first
 * non-empty of a test override, the LinkFolder configuration key, XDG_RUNTIME_DIR, or a per-user
 * folder under /tmp. CheckFolder classifies a folder as missing, private or unusable, with a
 * readable reason, and MakePrivateFolder creates a missing one with mode 0700 and then requires it
 * to be private. SocketPath joins the folder with an escaped application.topic name and rejects
 * paths too long for a Unix socket address.
 */
#include "platform/dde/LinkFolder.h"

#include "platform/Failure.h"
#include "platform/config/Config.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace platform::dde {
namespace {

std::filesystem::path& FolderOverride() {
    static std::filesystem::path folder;
    return folder;
}

std::string UserName(uid_t uid) {
    // A fixed 16 KiB buffer is used for getpwuid_r; when the lookup fails or finds nothing, only
    // the numeric id is reported.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        return std::string(found->pw_name) + ", user id " + std::to_string(uid);
    }
    return "user id " + std::to_string(uid);
}

std::string OctalMode(mode_t mode) {
    char text[8];
    // Only the permission and special bits are shown, as four octal digits: mode 040755 gives
    // "0755".
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

void AppendEscaped(std::string& out, std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char raw : name) {
        auto c = static_cast<unsigned char>(raw);
        // Letters are lowered first, so names that differ only in case map to one socket name.
        // Every byte outside a-z, 0-9, '-' and '_' becomes %XX in upper-case hex, so "My App"
        // becomes "my%20app".
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<unsigned char>(c - 'A' + 'a');
        }
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
}

} // namespace

void SetLinkFolder(const std::filesystem::path& folder) {
    FolderOverride() = folder;
}

std::filesystem::path LinkFolder() {
    if (!FolderOverride().empty()) {
        return FolderOverride();
    }
    if (const auto configured = Config::Instance().Get("LinkFolder");
        configured && !configured->empty()) {
        return *configured;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
        return std::filesystem::path(runtime) / "orvane-dde";
    }
    return std::filesystem::path("/tmp") / ("orvane-dde-" + std::to_string(::geteuid()));
}

FolderCheck CheckFolder(const std::filesystem::path& folder) {
    struct stat st {};
    // lstat is used instead of stat, so a symbolic link in the folder's place is reported instead
    // of followed.
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            return {FolderCheck::State::Missing, {}};
        }
        return {FolderCheck::State::Unusable,
                std::string("it cannot be examined (") + std::strerror(errno) + ")"};
    }
    if (S_ISLNK(st.st_mode)) {
        return {FolderCheck::State::Unusable, "it is a symbolic link, not a folder"};
    }
    if (!S_ISDIR(st.st_mode)) {
        return {FolderCheck::State::Unusable,
                S_ISREG(st.st_mode) ? "it is a file, not a folder" : "it is not a folder"};
    }
    if (st.st_uid != ::geteuid()) {
        return {FolderCheck::State::Unusable,
                "it belongs to another user (" + UserName(st.st_uid) + ")"};
    }
    // Any group or other permission bit makes the folder unusable; mode 0750, for example, is
    // refused.
    if ((st.st_mode & 077) != 0) {
        return {FolderCheck::State::Unusable,
                "other users may use it (its mode is " + OctalMode(st.st_mode) + ", not 0700)"};
    }
    return {FolderCheck::State::Private, {}};
}

std::string UnusableFolderMessage(const std::filesystem::path& folder, const std::string& problem) {
    return "The link folder " + folder.string() + " cannot be used: " + problem +
           ". Clicked links cannot be handed over until it is removed or made private to you "
           "(your own folder with mode 0700).";
}

bool IsPrivateFolder(const std::filesystem::path& folder) {
    return CheckFolder(folder).state == FolderCheck::State::Private;
}

void MakePrivateFolder(const std::filesystem::path& folder) {
    // Errors in creating the parents are ignored, and EEXIST is accepted for a folder that
    // appeared meanwhile. In either case the check below decides whether the result is private.
    if (CheckFolder(folder).state == FolderCheck::State::Missing) {
        std::error_code ec;
        if (folder.has_parent_path()) {
            std::filesystem::create_directories(folder.parent_path(), ec);
        }
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            throw Failure::Described(
                FailureKind::PathFileAccess,
                UnusableFolderMessage(folder, std::string("it cannot be made (") +
                                                  std::strerror(errno) + ")"));
        }
    }
    const auto check = CheckFolder(folder);
    if (check.state != FolderCheck::State::Private) {
        throw Failure::Described(
            FailureKind::PermissionDenied,
            UnusableFolderMessage(folder, check.problem.empty() ? "it is missing" : check.problem));
    }
}

std::string SocketName(std::string_view application, std::string_view topic) {
    std::string name;
    AppendEscaped(name, application);
    name.push_back('.');
    AppendEscaped(name, topic);
    return name;
}

std::filesystem::path SocketPath(std::string_view application, std::string_view topic) {
    if (application.empty() || topic.empty()) {
        throw Failure::Described(FailureKind::PathFileAccess,
                                 "A link needs an application and a topic");
    }
    auto path = LinkFolder() / SocketName(application, topic);
    // sun_path must hold the path and its terminating zero, so a path exactly as long as sun_path
    // is already refused.
    if (path.native().size() >= sizeof(sockaddr_un{}.sun_path)) {
        throw Failure::Described(FailureKind::PathFileAccess,
                                 "The link name is too long: " + path.string());
    }
    return path;
}

} // namespace platform::dde
