/*
 * Writes a shell script that records $0, $# and $1 on three lines into a file, and reads that
 * record back once it appears. It also lists folder names with quote, shell, backslash and percent
 * characters for tests to pass through.
 */
#include "support/RecordingHandler.h"

#include "support/TempDir.h"

#include <chrono>
#include <thread>

namespace testsupport {

void WriteRecordingHandler(const std::filesystem::path& script,
                           const std::filesystem::path& record) {
    const std::string r = record.string();
    // The record is written to a .part file and moved into place, so WaitForStart, which reads as
    // soon as the name exists, never sees it half written. The record's path sits inside single
    // quotes.
    WriteBytes(script, "#!/bin/sh\n"
                       "printf '%s\\n%s\\n%s' \"$0\" \"$#\" \"$1\" > '" +
                           r + ".part' && mv '" + r + ".part' '" + r + "'\n");
    // owner_all replaces every permission bit with read, write and execute for the owner alone.
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
}

std::optional<HandlerStart> WaitForStart(const std::filesystem::path& record, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!std::filesystem::exists(record)) {
        if (std::chrono::steady_clock::now() >= end) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string text = ReadBytes(record);
    const auto first = text.find('\n');
    // For "/p/h\n1\nx" this gives program "/p/h", count "1" and first argument "x". Everything
    // after the second newline is the first argument, so an argument holding newlines stays whole.
    // With fewer than two newlines the whole text becomes program.
    const auto second = first == std::string::npos ? first : text.find('\n', first + 1);
    if (second == std::string::npos) {
        return HandlerStart{text, {}, {}};
    }
    return HandlerStart{text.substr(0, first), text.substr(first + 1, second - first - 1),
                        text.substr(second + 1)};
}

std::vector<AwkwardName> AwkwardFolderNames() {
    return {
        {"doubleQuote", "a\"b"},
        {"backtick", "a`echo x`b"},
        {"dollar", "a$HOME"},
        {"commandSubstitution", "$(touch x)"},
        {"percent", "100%"},
        {"percentFieldCode", "a%u%f"},
        {"percentOne", "%1"},
        {"doubledPercent", "a%%b"},
        {"backslash", "a\\b"},
        {"backslashBeforeQuote", "a\\\"b"},
        {"blank", "my apps"},
        {"singleQuote", "it's"},
        {"allTogether", "\"`$%\\ '; #&|<>*?~"},
    };
}

} // namespace testsupport
