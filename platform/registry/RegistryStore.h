#pragma once
// The registry's keys and string values in memory, and their text form on disk:
//
//   ; comment
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Classes\orvane]
//   "URL Protocol"=""
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Classes\orvane\shell\open\command]
//   @="\"/opt/orvane/quarnel\" %1"
//
// A key line holds the key's full path; each value line below it a quoted name (@ for the
// default value) and a quoted text, in which \\, \", \n, \r, \t and \xHH stand for the
// character. Key paths and value names compare ignoring letter case and keep the case they
// were created with. Lines that are none of these are skipped when reading.
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

class RegistryStore {
public:
    struct Value {
        std::string name; // empty: the key's default value
        std::string text;
    };
    struct KeyEntry {
        std::string path; // full path, root first, components joined by '\'
        std::vector<Value> values;
    };

    static RegistryStore Parse(std::string_view text);
    std::string Serialize() const;

    bool HasKey(std::string_view path) const;
    // Makes the key and every missing key above it (below the root). True when anything
    // was added.
    bool CreateKey(std::string_view path);
    // Sets a value, making its key when missing. True when anything changed.
    bool SetValue(std::string_view path, std::string_view name, std::string_view text);
    const std::string* GetValue(std::string_view path, std::string_view name) const;
    const std::vector<KeyEntry>& Keys() const { return keys_; }

private:
    KeyEntry* Find(std::string_view path);
    const KeyEntry* Find(std::string_view path) const;
    std::vector<KeyEntry> keys_;
};

} // namespace platform::registry
