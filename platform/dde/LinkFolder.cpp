#include "platform/dde/LinkFolder.h"

#include "platform/Failure.h"
#include "platform/config/Config.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::dde {
namespace {

std::filesystem::path& FolderOverride() {
    static std::filesystem::path folder;
    return folder;
}

void AppendEscaped(std::string& out, std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char raw : name) {
        auto c = static_cast<unsigned char>(raw);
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

bool IsPrivateFolder(const std::filesystem::path& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

void MakePrivateFolder(const std::filesystem::path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT) {
            throw FailureFromErrno(errno, folder.string());
        }
        std::error_code ec;
        if (folder.has_parent_path()) {
            std::filesystem::create_directories(folder.parent_path(), ec);
        }
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            throw FailureFromErrno(errno, folder.string());
        }
    }
    if (!IsPrivateFolder(folder)) {
        throw Failure("The link folder " + folder.string() +
                          " is not a folder private to this user",
                      failures::kPermissionDenied);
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
        throw Failure("A link needs an application and a topic", failures::kPathFileAccess);
    }
    auto path = LinkFolder() / SocketName(application, topic);
    if (path.native().size() >= sizeof(sockaddr_un{}.sun_path)) {
        throw Failure("The link name is too long: " + path.string(), failures::kPathFileAccess);
    }
    return path;
}

} // namespace platform::dde
