#pragma once
// Command line of the stand-in service.
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct Options {
    int port = 0; // 0: any free port
    std::string dataFolder;
    std::string accessCode;
    std::string versionText = "2.2-RDQxx01";
    int versionStatus = 200;
};

// Parses the arguments after the program name. The access code comes from --access-code,
// else the environment variable ORVANE_LyricsServiceAccessCode, else the demo code.
// Returns nullopt with a message in error for a bad command line.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

std::string Usage();

inline constexpr const char* kDemoAccessCode = "OrvaneDemoKey";

} // namespace standin
