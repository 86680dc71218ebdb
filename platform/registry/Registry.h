#pragma once
// The registry stand-in: keys and string values kept in one text file (RegistryStore.h),
// used the way the Windows registry functions are: create or open a key below a root, set a
// named or default string value, read it back.
//
// The file is the setting Registry, else $XDG_CONFIG_HOME/orvane/registry. Every change is
// read, made and written back under a lock, the file replaced in one step.
//
// Setting the default value of SOFTWARE\Classes\<scheme>\shell\open\command below
// HKEY_LOCAL_MACHINE (or HKEY_CURRENT_USER) also registers the scheme with the desktop
// (DesktopRegistration.h), silently.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::registry {

enum class Root { ClassesRoot, CurrentUser, LocalMachine, Users };

inline constexpr Root HKEY_CLASSES_ROOT = Root::ClassesRoot;
inline constexpr Root HKEY_CURRENT_USER = Root::CurrentUser;
inline constexpr Root HKEY_LOCAL_MACHINE = Root::LocalMachine;
inline constexpr Root HKEY_USERS = Root::Users;

enum class Result {
    Success,
    NotFound,    // no such key or value
    InvalidName, // a key that is not open, or a name the registry cannot hold
    StoreFailed, // the store could not be read or written
};

// An open key. A root converts to its key; HKEY_CLASSES_ROOT is
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes.
class Key {
public:
    Key() = default;
    Key(Root root); // NOLINT: a root is a key, as in the registry functions
    bool IsOpen() const { return open_; }
    // The full path, root first: "HKEY_LOCAL_MACHINE\SOFTWARE\Classes\orvane".
    const std::string& Path() const { return path_; }

private:
    friend Result RegCreateKey(const Key&, std::string_view, Key&);
    friend Result RegOpenKey(const Key&, std::string_view, Key&);
    std::string path_;
    bool open_ = false;
};

// Creates the key below parent, with every missing key above it, or opens it when it exists.
Result RegCreateKey(const Key& parent, std::string_view subKey, Key& result);
// Opens an existing key below parent.
Result RegOpenKey(const Key& parent, std::string_view subKey, Key& result);
// Sets a string value; the empty name is the key's default value.
Result RegSetValueEx(const Key& key, std::string_view valueName, std::string_view text);
// Reads a string value back.
Result RegQueryValueEx(const Key& key, std::string_view valueName, std::string& text);

// The store's file.
std::filesystem::path StorePath();

// The command line registered for a URL scheme (the default value of
// <scheme>\shell\open\command below the classes of the current user, else of the machine);
// empty when none is.
std::string SchemeCommand(std::string_view scheme);
// The scheme of an address ("orvane" for "orvane:\\k3x -find"); empty when it has none.
std::string SchemeOf(std::string_view address);

} // namespace platform::registry
