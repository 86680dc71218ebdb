#pragma once
// The routes of the stand-in lyrics service and maker site on one cpp-httplib server bound to
// 127.0.0.1.
#include "Options.h"
#include "RequestLog.h"
#include "SongStore.h"

#include <httplib.h>

#include <mutex>
#include <string>

namespace standin {

class Server {
public:
    Server(Options options, SongStore songs);
    // Binds 127.0.0.1 on the configured port (0: any free one); returns the port or -1.
    int Bind();
    // Serves until the process ends.
    bool Run();

private:
    void AddServiceRoutes();
    void AddSiteRoutes();
    void AddTestRoutes();
    bool Authorised(const httplib::Request& req) const;

    Options options_;
    SongStore songs_;
    RequestLog log_;
    httplib::Server http_;
    std::mutex versionMutex_; // the version file can be changed while serving
};

} // namespace standin
