/*
 * Reads key=value settings from orvane.conf in the program folder, loading the file at most once,
 * on the first read or Set. An environment variable ORVANE_<key> overrides the file's value for
 * that key. Set and Clear change only the in-memory map, never the file. Validate reads the file
 * again on its own and checks the required addresses and access code.
 */
#include "platform/config/Config.h"

#include "platform/App.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {
namespace {
std::string Strip(const std::string& s) {
    std::size_t b = 0;
    std::size_t e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) {
        ++b;
    }
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) {
        --e;
    }
    return s.substr(b, e - b);
}

bool IsHttpAddress(const std::string& v) {
    const bool scheme = v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
    const auto hostStart = v.find("//") + 2;
    return scheme && v.size() > hostStart && v.back() != '/' &&
           v.find_first_of(" \t?#/\\", hostStart) == std::string::npos;
}
} // namespace

Config& Config::Instance() {
    static Config config;
    return config;
}

// Whitespace around keys and values is stripped and only the first '=' splits, so "a = b=c" sets a
// to "b=c"; a later duplicate key overwrites the earlier one, and the line number in the error
// counts from 1, blank lines included.
std::map<std::string, std::string> Config::Parse(const std::string& text) {
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string s = Strip(line);
        if (s.empty() || s[0] == '#' || s[0] == ';') {
            continue;
        }
        const auto eq = s.find('=');
        if (eq == std::string::npos || Strip(s.substr(0, eq)).empty()) {
            throw ConfigError("orvane.conf line " + std::to_string(number) +
                              " is not of the form key=value");
        }
        values[Strip(s.substr(0, eq))] = Strip(s.substr(eq + 1));
    }
    return values;
}

void Config::Reload() {
    // Set before reading, so a missing file, or one that fails to parse after the clear, counts as
    // loaded with no values and is not read again.
    loaded_ = true;
    values_.clear();
    std::ifstream in(ProgramFolder() / "orvane.conf", std::ios::binary);
    if (!in) {
        return;
    }
    std::ostringstream text;
    text << in.rdbuf();
    values_ = Parse(text.str());
}

void Config::EnsureLoaded() const {
    if (!loaded_) {
        try {
            // The cast lets the const getters load lazily.
            const_cast<Config*>(this)->Reload();
        } catch (const ConfigError&) {
            // A malformed file is reported by Validate; reads see no file values.
        }
    }
}

std::optional<std::string> Config::Get(const std::string& key) const {
    const std::string env = "ORVANE_" + key;
    // The environment is checked first even when the variable is set to an empty string; Get then
    // returns "", which Require rejects.
    if (const char* v = std::getenv(env.c_str())) {
        return std::string(v);
    }
    EnsureLoaded();
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::string Config::GetOr(const std::string& key, const std::string& fallback) const {
    return Get(key).value_or(fallback);
}

std::string Config::Require(const std::string& key) const {
    const auto v = Get(key);
    // An empty value counts as missing.
    if (!v || v->empty()) {
        throw ConfigError("The setting " + key + " is missing from orvane.conf (or ORVANE_" + key +
                          ").");
    }
    return *v;
}

void Config::Set(const std::string& key, const std::string& value) {
    // Loads first so that a later lazy load cannot replace the value set here with the file's
    // values.
    EnsureLoaded();
    values_[key] = value;
}

void Config::Clear() {
    // Marks the map as loaded so that the file is not read afterwards.
    values_.clear();
    loaded_ = true;
}

void Config::Validate() const {
    {
        // Reads the file itself because EnsureLoaded swallows a parse error; this is where a
        // malformed line is reported.
        std::ifstream in(ProgramFolder() / "orvane.conf", std::ios::binary);
        if (in) {
            std::ostringstream text;
            text << in.rdbuf();
            Parse(text.str()); // throws naming the bad line
        }
    }
    for (const char* key : {keys::kLyricsServiceAddress, keys::kMakerSiteAddress}) {
        const std::string v = Require(key);
        if (!IsHttpAddress(v)) {
            throw ConfigError("The setting " + std::string(key) +
                              " must be a scheme and host such as http://127.0.0.1:8080 "
                              "with no path and no trailing /.");
        }
    }
    // Require has already rejected an empty code, so the letters-only loop always sees at least
    // one character.
    const std::string code = Require(keys::kLyricsServiceAccessCode);
    for (const char c : code) {
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            // The value itself is never shown.
            throw ConfigError("The setting " + std::string(keys::kLyricsServiceAccessCode) +
                              " must consist of letters only.");
        }
    }
}

} // namespace platform
