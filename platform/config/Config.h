#pragma once
// The installation's configuration: orvane.conf (key=value lines) in the program's folder,
// each key overridable by the environment variable ORVANE_<key>.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

// A missing or malformed required key; the message names the key.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Config {
public:
    static Config& Instance();

    // Reads orvane.conf from the program's folder again (missing file: no keys).
    void Reload();
    // Value of a key: environment first, then the file; nullopt when neither has it.
    std::optional<std::string> Get(const std::string& key) const;
    // Value or the fallback.
    std::string GetOr(const std::string& key, const std::string& fallback) const;
    // Value of a key that must be there; throws ConfigError naming the key otherwise.
    std::string Require(const std::string& key) const;
    // Test seam: set a key in memory (over the file, under the environment).
    void Set(const std::string& key, const std::string& value);
    void Clear();

    // Checks the keys the program cannot run without; throws ConfigError naming the first
    // one missing or malformed.
    void Validate() const;

    // Parses key=value text (comments with # or ;, blanks around key and value ignored).
    // Throws ConfigError naming the line when a line is neither.
    static std::map<std::string, std::string> Parse(const std::string& text);

private:
    Config() = default;
    std::map<std::string, std::string> values_;
    bool loaded_ = false;
    void EnsureLoaded() const;
};

// Keys of the configuration.
namespace keys {
inline constexpr const char* kLyricsServiceAddress = "LyricsServiceAddress";
inline constexpr const char* kMakerSiteAddress = "MakerSiteAddress";
inline constexpr const char* kLyricsServiceAccessCode = "LyricsServiceAccessCode";
inline constexpr const char* kAnsiCodePage = "AnsiCodePage";
inline constexpr const char* kDrives = "Drives";
inline constexpr const char* kRegistry = "Registry";
} // namespace keys

} // namespace platform
