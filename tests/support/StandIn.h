#pragma once
// Runs the stand-in lyrics service and maker site (orvane-standin) for one test: started on a
// free port of 127.0.0.1, stopped when the object goes.
#include "platform/UniqueFd.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class StandIn {
public:
    // The access code the stand-in is started with (13 letters).
    static constexpr const char* kAccessCode = "TestAccessKey";

    // Starts $ORVANE_BIN_DIR/bin/orvane-standin with extra arguments (e.g. "--version-text",
    // "x") and waits for its port. Throws std::runtime_error when it cannot be started.
    explicit StandIn(const std::vector<std::string>& extraArgs = {});
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string BaseAddress() const;
    // Points LyricsServiceAddress and MakerSiteAddress at the stand-in and sets the access
    // code, in the program's configuration.
    void Configure() const;

    // The requests received since the start (or the last ClearLog), one "<method> <target>"
    // each, with the auth value shown as ***.
    std::vector<std::string> RequestLog() const;
    void ClearLog();

    // The body of <BaseAddress>/__slowbody?lines=n as the stand-in sends it.
    static std::string SlowBodyText(int lines);
    static std::filesystem::path BinaryPath();

private:
    std::string Output() const;
    void Stop();
    int pid_ = -1;
    platform::UniqueFd out_; // the stand-in's standard output (an anonymous memory file)
    int port_ = 0;
    std::size_t logStart_ = 0;
};

// A song the stand-in serves from its --data folder.
struct StandInSong {
    std::string id;
    std::string artist;
    std::string title;
    std::string lyrics;
};

// Writes the songs into folder (made if missing) as the stand-in reads them, one <id>.song
// each, and returns the arguments that start a stand-in serving them.
std::vector<std::string> StandInSongData(const std::filesystem::path& folder,
                                         const std::vector<StandInSong>& songs);

} // namespace testsupport
