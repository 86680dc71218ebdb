#include "Server.h"

#include "Replies.h"
#include "SlowBody.h"

#include <charconv>
#include <chrono>
#include <thread>

namespace standin {
namespace {

constexpr const char* kXml = "text/xml; charset=windows-1252";
constexpr const char* kHtml = "text/html; charset=windows-1252";
constexpr const char* kPlain = "text/plain; charset=windows-1252";

constexpr int kMaxSlowLines = 100000;
constexpr std::size_t kSlowSegment = 7; // bytes per write: deliberately not a line's length

// Returns fallback when the key is absent, is not wholly a decimal int, or falls outside [low,
// high]. For example, lines=12x or lines=-1 gives 400 for /__slowbody.
int IntParam(const httplib::Request& req, const char* key, int fallback, int low, int high) {
    if (!req.has_param(key)) {
        return fallback;
    }
    const std::string v = req.get_param_value(key);
    int n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n < low || n > high) {
        return fallback;
    }
    return n;
}

// Removes only spaces at both ends; an empty or all-space string gives "".
std::string TrimBlanks(std::string s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

} // namespace

Server::Server(Options options, SongStore songs)
    : options_(std::move(options)), songs_(std::move(songs)) {
    // Returning Unhandled lets routing continue after logging. The two log routes are skipped, so
    // reading or clearing the log never adds to it.
    http_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        if (req.path != "/__log" && req.path != "/__log/clear") {
            log_.Add(req.method, req.target);
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    AddServiceRoutes();
    AddSiteRoutes();
    AddTestRoutes();
}

bool Server::Authorised(const httplib::Request& req) const {
    return req.has_param("auth") && req.get_param_value("auth") == options_.accessCode;
}

void Server::AddServiceRoutes() {
    http_.Get("/api_search.php", [this](const httplib::Request& req, httplib::Response& res) {
        if (!Authorised(req)) {
            res.status = 403;
            res.set_content(AccessDeniedReply(), kXml);
            return;
        }
        const std::string artist = req.get_param_value("artist");
        const std::string title = req.get_param_value("songtitle");
        // An absent artist or songtitle comes back as an empty string, and an empty needle matches
        // every song. So a search with neither parameter returns all songs.
        res.set_content(SearchReply(songs_.Search(artist, title), artist, title), kXml);
    });
    http_.Get("/api_lyrics.php", [this](const httplib::Request& req, httplib::Response& res) {
        if (!Authorised(req)) {
            res.status = 403;
            res.set_content(AccessDeniedReply(), kXml);
            return;
        }
        // Ids taken from a search reply end in a blank; the service ignores blanks around one.
        const Song* song = songs_.Find(TrimBlanks(req.get_param_value("hid")));
        // An unknown id gets the not-found XML document, not a 403.
        res.set_content(song != nullptr ? LyricsReply(*song) : NotFoundReply(), kXml);
    });
}

void Server::AddSiteRoutes() {
    http_.Get("/orvane/online/updater/version.txt",
              [this](const httplib::Request&, httplib::Response& res) {
                  // The lock pairs with /__set/version, which may change the text and status while
                  // this handler reads them.
                  std::lock_guard guard(versionMutex_);
                  res.status = options_.versionStatus;
                  // Any status other than 200 gets an HTML page as its body; for example, 404
                  // gives a page titled "404 Error".
                  if (options_.versionStatus == 200) {
                      res.set_content(options_.versionText, kPlain);
                  } else {
                      res.set_content(SimplePage(std::to_string(options_.versionStatus) + " Error",
                                                 "The version file is not available."),
                                      kHtml);
                  }
              });
    // The pattern is a regex, so the path matches with or without the trailing slash.
    http_.Get("/orvane/lyrics/?", [this](const httplib::Request& req, httplib::Response& res) {
        res.set_content(FeaturedPage(songs_.All(), req.get_param_value("version")), kHtml);
    });
    http_.Get("/orvane/lyrics/count.php", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(SimplePage("View counted", req.get_param_value("artist") + " - " +
                                                       req.get_param_value("title")),
                        kHtml);
    });
    http_.Get("/orvane/lyrics/itunes.php", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(SimplePage("iTunes link", "iTunes would now open at " +
                                                      req.get_param_value("song") + " by " +
                                                      req.get_param_value("artist") + "."),
                        kHtml);
    });
    http_.Get("/help/viewhelp.php", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(SimplePage("Orvane Help", "Help topic " + req.get_param_value("id") + "."),
                        kHtml);
    });
    http_.Get("/help/?", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(SimplePage("Orvane Help", "The help index."), kHtml);
    });
    http_.Get("/orvane/?", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(SimplePage("Orvane", "Lyrics for your iPod. Download the newest release "
                                             "here."),
                        kHtml);
    });
    http_.Get("/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(SimplePage("The maker's site", "Welcome."), kHtml);
    });
}

void Server::AddTestRoutes() {
    http_.Get("/__log", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(log_.Text(), kPlain);
    });
    http_.Get("/__log/clear", [this](const httplib::Request&, httplib::Response& res) {
        log_.Clear();
        res.set_content("cleared\n", kPlain);
    });
    // The pattern admits only 200–599, so stoi always gets three digits and cannot fail.
    http_.Get(R"(/__status/([2-5][0-9][0-9]))",
              [](const httplib::Request& req, httplib::Response& res) {
                  res.status = std::stoi(req.matches[1].str());
                  res.set_content("body sent with status " + req.matches[1].str(), kPlain);
              });
    http_.Get("/__slowbody", [](const httplib::Request& req, httplib::Response& res) {
        auto body =
            std::make_shared<std::string>(SlowBody(IntParam(req, "lines", 400, 0, kMaxSlowLines)));
        res.set_content_provider(
            body->size(), kPlain,
            [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                // Each call writes at most 7 bytes, so lines arrive split across many short
                // writes. Once every 25 segments, i.e. every 175 bytes, the provider sleeps 1 ms.
                const std::size_t n = std::min(length, kSlowSegment);
                if (offset / kSlowSegment % 25 == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return sink.write(body->data() + offset, n);
            });
    });
    http_.Get("/__set/version", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard guard(versionMutex_);
        if (req.has_param("text")) {
            options_.versionText = req.get_param_value("text");
        }
        // The status is reset on every call: if it is absent or outside 200..599 it becomes 200,
        // so setting only text also restores a 200 reply.
        options_.versionStatus = IntParam(req, "status", 200, 200, 599);
        res.set_content("version file set\n", kPlain);
    });
}

int Server::Bind() {
    constexpr const char* kLoopback = "127.0.0.1";
    // Port 0 lets httplib pick a free port and returns that port. A fixed port returns itself on
    // success or -1 on failure.
    if (options_.port == 0) {
        return http_.bind_to_any_port(kLoopback);
    }
    return http_.bind_to_port(kLoopback, options_.port) ? options_.port : -1;
}

bool Server::Run() {
    // Blocks while serving; it relies on the socket bound by Bind.
    return http_.listen_after_bind();
}

} // namespace standin
