#pragma once
// A stand-in for a registered link handler: a shell script that records how it was started,
// and folder names that a command line or a desktop entry must quote to reach it.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

struct HandlerStart {
    std::string program;       // $0: the path it was started by
    std::string argumentCount; // $#
    std::string firstArgument; // $1

    bool operator==(const HandlerStart&) const = default;
};

// Writes an executable script at script that, when run, records its start in record (whole,
// through a copy renamed into place). The record's path must need no shell quoting.
void WriteRecordingHandler(const std::filesystem::path& script,
                           const std::filesystem::path& record);

// The start recorded in record, once it is there (nullopt when it is not within the time).
std::optional<HandlerStart> WaitForStart(const std::filesystem::path& record, int timeoutMs);

struct AwkwardName {
    const char* name; // for the test's name
    std::string folder;
};
// Folder names holding characters that quoting levels treat specially.
std::vector<AwkwardName> AwkwardFolderNames();
inline void PrintTo(const AwkwardName& name, std::ostream* out) {
    *out << name.name;
}

} // namespace testsupport
