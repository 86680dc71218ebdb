// orvane-standin: a local lyrics service and maker site on 127.0.0.1 for the demo and tests.
#include "Options.h"
#include "Server.h"
#include "SongStore.h"

#include <csignal>
#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    // Ignoring SIGPIPE makes a write to a disconnected client fail instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::string error;
    const auto options =
        standin::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        if (!error.empty()) {
            std::cerr << "orvane-standin: " << error << "\n";
        }
        std::cerr << standin::Usage();
        // Without options and without an error message, it exits 0 after printing usage; a parse
        // error exits 2.
        return error.empty() ? 0 : 2;
    }
    standin::SongStore songs(options->dataFolder);
    // An empty store only warns; the server still starts.
    if (songs.All().empty()) {
        std::cerr << "orvane-standin: no songs in " << options->dataFolder << "\n";
    }
    standin::Server server(*options, std::move(songs));
    const int port = server.Bind();
    if (port <= 0) {
        std::cerr << "orvane-standin: cannot listen on 127.0.0.1 port " << options->port << "\n";
        return 1;
    }
    // The port is flushed at once, so readers of stdout see it before Run blocks.
    std::printf("port %d\n", port);
    std::fflush(stdout);
    return server.Run() ? 0 : 1;
}
