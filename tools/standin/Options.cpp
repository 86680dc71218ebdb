#include "Options.h"

#include <charconv>
#include <cstdlib>

namespace standin {
namespace {

// from_chars must use up the whole text and the number must lie in [low, high]; "80x", "" and
// "70000" all fail as ports. value changes only on success.
bool ParseInt(const std::string& text, int low, int high, int& value) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) {
        return false;
    }
    value = v;
    return true;
}

} // namespace

std::string Usage() {
    return "usage: orvane-standin [--port N] [--data FOLDER] [--access-code CODE]\n"
           "                      [--version-text TEXT] [--version-status CODE]\n"
           "  --port 0 (the default) takes any free port; the first line of output is\n"
           "  \"port <n>\". The service listens on 127.0.0.1 only.\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    options.dataFolder = ORVANE_STANDIN_DATA_DIR;
    if (const char* code = std::getenv("ORVANE_LyricsServiceAccessCode")) {
        options.accessCode = code;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--help" || flag == "-h") {
            error.clear();
            return std::nullopt;
        }
        // Every option except help takes a value, so an option in last place is reported as
        // missing its value.
        if (i + 1 >= args.size()) {
            error = "missing value or unknown option: " + flag;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        if (flag == "--port") {
            if (!ParseInt(value, 0, 65535, options.port)) {
                error = "--port needs a number from 0 to 65535";
                return std::nullopt;
            }
        } else if (flag == "--data") {
            options.dataFolder = value;
        } else if (flag == "--access-code") {
            options.accessCode = value;
        } else if (flag == "--version-text") {
            options.versionText = value;
        } else if (flag == "--version-status") {
            if (!ParseInt(value, 200, 599, options.versionStatus)) {
                error = "--version-status needs an HTTP status from 200 to 599";
                return std::nullopt;
            }
        } else {
            error = "unknown option: " + flag;
            return std::nullopt;
        }
    }
    // An empty --access-code or an empty environment variable also ends up with the demo code.
    if (options.accessCode.empty()) {
        options.accessCode = kDemoAccessCode;
    }
    return options;
}

} // namespace standin
