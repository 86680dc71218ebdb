/*
 * Stores registry-style keys and values in one text file at StorePath, read with
 * RegistryStore::Parse and written with RegistryStore::Serialize. A key is a backslash path that
 * begins with a root name. Reads load the whole file without a lock. Every change runs through
 * ChangeStore: lock, load, change, then replace the whole file. A Key records only its path and
 * whether it is open; the store is read again for each call. Setting the default value of a
 * scheme's Classes\<scheme>\shell\open\command key also registers that scheme with the desktop.
 */
#include "platform/registry/Registry.h"

#include "platform/UniqueFd.h"
#include "platform/config/Config.h"
#include "platform/fs/FileReplacement.h"
#include "platform/registry/DesktopRegistration.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/XdgFolders.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace platform::registry {
namespace {

using platform::text::EqualsNoCase;

constexpr std::uintmax_t kMaxStoreBytes = 16 * 1024 * 1024;
constexpr std::size_t kMaxNameBytes = 255;

// ClassesRoot maps to HKEY_LOCAL_MACHINE here. The Key constructor then appends \SOFTWARE\Classes.
const char* RootName(Root root) {
    switch (root) {
    case Root::ClassesRoot:
    case Root::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case Root::CurrentUser:
        return "HKEY_CURRENT_USER";
    case Root::Users:
        return "HKEY_USERS";
    }
    // Reached only for a value outside the enumerators.
    return "HKEY_LOCAL_MACHINE";
}

// The empty name passes; it is the key's default value.
bool IsAllowedName(std::string_view name) {
    if (name.size() > kMaxNameBytes) {
        return false;
    }
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// Empty components are skipped: "\a\\b\" gives {a, b}, and "" gives {}. The condition uses <= so
// that the last component, the one after the final backslash, is also taken.
std::vector<std::string> Split(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('\\', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            parts.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

// The path of subKey below parent (empty components skipped); nullopt for a name the
// registry cannot hold.
std::optional<std::string> JoinBelow(const std::string& parent, std::string_view subKey) {
    // Example: the parent HKEY_CURRENT_USER with the subKey "Software\\X" gives
    // HKEY_CURRENT_USER\Software\X. An empty subKey gives the parent's path itself.
    std::string path = parent;
    for (const auto& part : Split(subKey)) {
        if (!IsAllowedName(part)) {
            return std::nullopt;
        }
        path += '\\';
        path += part;
    }
    return path;
}

// Serialises changes between processes: an exclusive lock on a file beside the store, held
// until the descriptor closes.
class StoreLock {
public:
    explicit StoreLock(const std::filesystem::path& store)
        : fd_(::open((store.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_) {
            // The wait is retried when a signal interrupts it.
            while (::flock(fd_.Get(), LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }

private:
    UniqueFd fd_;
};

// The store as the file holds it; nullopt when the file is there but cannot be read whole
// (it is then never overwritten).
std::optional<RegistryStore> Load(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // A missing file is an empty store, so the first change creates the file.
    if (status.type() == std::filesystem::file_type::not_found) {
        return RegistryStore{};
    }
    // A folder, a device or an error while reading the status gives nullopt, and the file is then
    // never replaced.
    if (ec || status.type() != std::filesystem::file_type::regular) {
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxStoreBytes) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        return std::nullopt;
    }
    return RegistryStore::Parse(text.str());
}

// Reads, changes and writes back the store under its lock. change returns whether it
// changed anything.
template <class Change> Result ChangeStore(Change change) {
    try {
        // Inside the try, so filesystem exceptions turn into StoreFailed.
        const auto path = StorePath();
        std::filesystem::create_directories(path.parent_path());
        // The lock is taken before Load, so no other process that uses the lock can write between
        // this read and the write below. It is released when the function returns.
        StoreLock lock(path);
        auto store = Load(path);
        if (!store) {
            return Result::StoreFailed;
        }
        // Nothing is written when the change altered nothing.
        if (change(*store)) {
            fs::ReplaceFileContent(path, store->Serialize());
        }
        return Result::Success;
    } catch (const std::exception&) {
        return Result::StoreFailed;
    }
}

// A URL scheme's open command set: tell the desktop too.
void RegisterWhenSchemeCommand(const std::string& keyPath, std::string_view valueName,
                               std::string_view text) {
    // Only the key's default value counts as a scheme's command.
    if (!valueName.empty()) {
        return;
    }
    const auto c = Split(keyPath);
    // The seven components are root, SOFTWARE, Classes, scheme, shell, open and command, compared
    // ignoring case. Example: Key(Root::ClassesRoot) with myscheme\shell\open\command gives
    // HKEY_LOCAL_MACHINE\SOFTWARE\Classes\myscheme\shell\open\command.
    if (c.size() == 7 &&
        (EqualsNoCase(c[0], "HKEY_LOCAL_MACHINE") || EqualsNoCase(c[0], "HKEY_CURRENT_USER")) &&
        EqualsNoCase(c[1], "SOFTWARE") && EqualsNoCase(c[2], "Classes") &&
        EqualsNoCase(c[4], "shell") && EqualsNoCase(c[5], "open") &&
        EqualsNoCase(c[6], "command")) {
        RegisterSchemeHandler(c[3], text);
    }
}

} // namespace

Key::Key(Root root) : path_(RootName(root)), open_(true) {
    if (root == Root::ClassesRoot) {
        path_ += "\\SOFTWARE\\Classes";
    }
}

std::filesystem::path StorePath() {
    if (const auto configured = Config::Instance().Get(keys::kRegistry);
        configured && !configured->empty()) {
        return *configured;
    }
    return ConfigHome() / "orvane" / "registry";
}

Result RegCreateKey(const Key& parent, std::string_view subKey, Key& result) {
    if (!parent.IsOpen()) {
        return Result::InvalidName;
    }
    const auto path = JoinBelow(parent.Path(), subKey);
    if (!path) {
        return Result::InvalidName;
    }
    const Result r = ChangeStore([&](RegistryStore& store) { return store.CreateKey(*path); });
    // result is changed only on success; on any failure it is left as it was.
    if (r == Result::Success) {
        result.path_ = *path;
        result.open_ = true;
    }
    return r;
}

Result RegOpenKey(const Key& parent, std::string_view subKey, Key& result) {
    if (!parent.IsOpen()) {
        return Result::InvalidName;
    }
    const auto path = JoinBelow(parent.Path(), subKey);
    if (!path) {
        return Result::InvalidName;
    }
    // Read without the lock; only the key's presence is checked.
    const auto store = Load(StorePath());
    if (!store) {
        return Result::StoreFailed;
    }
    if (!store->HasKey(*path)) {
        return Result::NotFound;
    }
    result.path_ = *path;
    result.open_ = true;
    return Result::Success;
}

Result RegSetValueEx(const Key& key, std::string_view valueName, std::string_view text) {
    // The path must contain a backslash, so a bare root key takes no values. Example:
    // Key(Root::CurrentUser) has the path HKEY_CURRENT_USER and gives InvalidName, while
    // Key(Root::ClassesRoot) passes.
    if (!key.IsOpen() || !IsAllowedName(valueName) || key.Path().find('\\') == std::string::npos) {
        return Result::InvalidName;
    }
    const Result r = ChangeStore(
        [&](RegistryStore& store) { return store.SetValue(key.Path(), valueName, text); });
    if (r == Result::Success) {
        // Runs only after the store has been written. A desktop failure is silent and does not
        // change r.
        RegisterWhenSchemeCommand(key.Path(), valueName, text);
    }
    return r;
}

Result RegQueryValueEx(const Key& key, std::string_view valueName, std::string& text) {
    if (!key.IsOpen()) {
        return Result::InvalidName;
    }
    const auto store = Load(StorePath());
    if (!store) {
        return Result::StoreFailed;
    }
    const std::string* value = store->GetValue(key.Path(), valueName);
    // On NotFound, text keeps its previous content.
    if (value == nullptr) {
        return Result::NotFound;
    }
    text = *value;
    return Result::Success;
}

std::string SchemeCommand(std::string_view scheme) {
    if (!IsUrlScheme(scheme)) {
        return {};
    }
    const auto store = Load(StorePath());
    if (!store) {
        return {};
    }
    const std::string below =
        "\\Software\\Classes\\" + std::string(scheme) + "\\shell\\open\\command";
    // HKEY_CURRENT_USER is checked first, so a per-user command wins over the machine-wide one.
    for (const char* root : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
        if (const std::string* command = store->GetValue(root + below, "")) {
            return *command;
        }
    }
    return {};
}

std::string SchemeOf(std::string_view address) {
    const auto colon = address.find(':');
    if (colon == std::string_view::npos) {
        return {};
    }
    const auto scheme = address.substr(0, colon);
    return IsUrlScheme(scheme) ? std::string(scheme) : std::string();
}

} // namespace platform::registry
