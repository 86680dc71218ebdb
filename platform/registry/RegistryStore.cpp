/*
 * Keeps the registry's keys as a flat list of full paths, each with its values in the order they
 * were added, and converts that list to and from the line-based text form. Parse rebuilds a store
 * only through CreateKey and SetValue, so a file that is read back follows the same ancestry and
 * case rules as changes made in memory. Serialize writes keys in list order, and CreateKey appends
 * parents first, so every ancestor comes before the keys below it. Lookups by path and by value
 * name go through linear searches that ignore letter case.
 */
#include "platform/registry/RegistryStore.h"

#include "platform/text/CodePage.h"
#include "platform/text/HexDigit.h"
#include "platform/text/Strings.h"

#include <algorithm>
#include <optional>

namespace platform::registry {
namespace {

using platform::text::EqualsNoCase;
using platform::text::HexDigitValue;

// Indexed by a 4-bit nibble to write the two digits of a \xHH escape.
constexpr char kHex[] = "0123456789ABCDEF";

// Writes s as a quoted text that Unquote reads back unchanged. Backslash, quote, line feed,
// carriage return and tab get their two-character escapes, other control bytes and DEL become \xHH
// (byte 0x01 gives \x01), and bytes from 0x80 up, such as UTF-8 sequences, are copied as they are.
std::string Quote(std::string_view s) {
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                const auto u = static_cast<unsigned char>(c);
                out += "\\x";
                out += kHex[u >> 4];
                out += kHex[u & 0x0F];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

// Reads a quoted string starting at s[at] == '"'; at moves past the closing quote.
std::optional<std::string> Unquote(std::string_view s, std::size_t& at) {
    // Not at an opening quote: nothing is read and at stays where it was.
    if (at >= s.size() || s[at] != '"') {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = at + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            at = i + 1;
            return out;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character cannot start an escape.
        if (++i >= s.size()) {
            return std::nullopt;
        }
        switch (s[i]) {
        case '\\':
        case '"':
            out += s[i];
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            // Two hex digits must follow the x, so "\x4" or "\xG1" makes the whole text
            // unreadable.
            if (i + 2 >= s.size() || HexDigitValue(s[i + 1]) < 0 || HexDigitValue(s[i + 2]) < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(HexDigitValue(s[i + 1]) * 16 + HexDigitValue(s[i + 2]));
            i += 2;
            break;
        }
        // Any other escape letter rejects the text, as does running out of characters before the
        // closing quote (the return after the loop).
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The paths of the key's ancestors below the root, then the key itself.
std::vector<std::string> PathAndAncestors(std::string_view path) {
    std::vector<std::string> out;
    // Cuts at each backslash: "HKEY_CURRENT_USER\A\B" gives "HKEY_CURRENT_USER" and
    // "HKEY_CURRENT_USER\A", then the full path; the first entry, the root, is then dropped,
    // leaving parents before children.
    for (std::size_t i = path.find('\\'); i != std::string_view::npos; i = path.find('\\', i + 1)) {
        out.emplace_back(path.substr(0, i));
    }
    out.emplace_back(path);
    if (!out.empty() && out.size() > 1) {
        out.erase(out.begin()); // the root alone is never stored
    }
    return out;
}

} // namespace

// Reads line by line, taking "\n" or "\r\n" endings; comment and blank lines are skipped, a key
// line makes that key current, and each value line is stored under the current key.
RegistryStore RegistryStore::Parse(std::string_view text) {
    RegistryStore store;
    std::string current;
    std::size_t start = 0;
    // The <= lets a last line without a line feed be read; after a final line feed it yields one
    // empty line, which is skipped.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            // The last ']' ends the path, so text after it is ignored; close > 1 requires a
            // non-empty name, and "[]" clears current so the value lines below it are dropped.
            const auto close = line.rfind(']');
            current.clear();
            if (close != std::string_view::npos && close > 1) {
                current = std::string(line.substr(1, close - 1));
                // A path that is only a root becomes current, but CreateKey adds nothing for it
                // and SetValue finds no entry, so its values are not kept.
                store.CreateKey(current);
            }
            continue;
        }
        if (current.empty()) {
            continue;
        }
        std::size_t at = 0;
        std::optional<std::string> name;
        // '@' stands for the empty name, the key's default value; any other name must be quoted.
        if (line.front() == '@') {
            name = std::string();
            at = 1;
        } else {
            name = Unquote(line, at);
        }
        // The '=' must follow the name directly, with no space between.
        if (!name || at >= line.size() || line[at] != '=') {
            continue;
        }
        ++at;
        const auto value = Unquote(line, at);
        // The value must end the line, so anything after its closing quote drops the whole line; a
        // repeated name leaves the last text, through SetValue.
        if (value && at == line.size()) {
            store.SetValue(current, *name, *value);
        }
    }
    return store;
}

// Each key line follows a blank line, with its values in the order they were added; a key with no
// values still gets its line, so it survives a round trip through Parse.
std::string RegistryStore::Serialize() const {
    std::string out = "; Orvane registry: keys in [ ], their string values below them\n";
    for (const auto& key : keys_) {
        out += "\n[" + key.path + "]\n";
        for (const auto& v : key.values) {
            out += (v.name.empty() ? std::string("@") : Quote(v.name)) + "=" + Quote(v.text) + "\n";
        }
    }
    return out;
}

// Compares whole paths ignoring case and returns the first match.
RegistryStore::KeyEntry* RegistryStore::Find(std::string_view path) {
    const auto it = std::find_if(keys_.begin(), keys_.end(),
                                 [&](const KeyEntry& k) { return EqualsNoCase(k.path, path); });
    return it == keys_.end() ? nullptr : &*it;
}

const RegistryStore::KeyEntry* RegistryStore::Find(std::string_view path) const {
    return const_cast<RegistryStore*>(this)->Find(path);
}

bool RegistryStore::HasKey(std::string_view path) const {
    // Any path without a backslash counts as a root and so as existing, whatever its text.
    return path.find('\\') == std::string_view::npos || Find(path) != nullptr;
}

bool RegistryStore::CreateKey(std::string_view path) {
    if (path.find('\\') == std::string_view::npos) {
        return false; // a root always exists
    }
    bool added = false;
    // Adds each missing ancestor and then the key itself, in that order, so a parent's entry
    // always precedes its children's.
    for (const auto& p : PathAndAncestors(path)) {
        if (Find(p) == nullptr) {
            keys_.push_back({p, {}});
            added = true;
        }
    }
    return added;
}

bool RegistryStore::SetValue(std::string_view path, std::string_view name, std::string_view text) {
    // changed starts from CreateKey, so setting a text that is already there still reports a
    // change when the key was just made.
    bool changed = CreateKey(path);
    KeyEntry* key = Find(path);
    if (key == nullptr) {
        return changed; // a root holds no values
    }
    const auto it = std::find_if(key->values.begin(), key->values.end(),
                                 [&](const Value& v) { return EqualsNoCase(v.name, name); });
    // A name that matches while ignoring case gets the new text but keeps its first spelling.
    if (it == key->values.end()) {
        key->values.push_back({std::string(name), std::string(text)});
        return true;
    }
    if (it->text != text) {
        it->text = std::string(text);
        changed = true;
    }
    return changed;
}

// The pointer points into the store, so a later CreateKey or SetValue may invalidate it; null when
// the key or the value is missing.
const std::string* RegistryStore::GetValue(std::string_view path, std::string_view name) const {
    const KeyEntry* key = Find(path);
    if (key == nullptr) {
        return nullptr;
    }
    for (const auto& v : key->values) {
        if (EqualsNoCase(v.name, name)) {
            return &v.text;
        }
    }
    return nullptr;
}

} // namespace platform::registry
