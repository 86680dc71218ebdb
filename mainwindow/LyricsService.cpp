#include "mainwindow/LyricsService.h"

#include "platform/config/Config.h"
#include "platform/text/CodePage.h"
#include "platform/text/Percent.h"

namespace mainwindow {
namespace {

// The service's base address and the query's first key. A missing setting gives an address
// that cannot be fetched, so the request simply finds nothing; the configuration check at
// start-up is what tells the user. The access code is letters only; encoding it changes
// nothing then and keeps a mistyped value from adding keys of its own.
std::string RequestStart(std::string_view script) {
    const auto& config = platform::Config::Instance();
    return config.GetOr(platform::keys::kLyricsServiceAddress, "") + "/" + std::string(script) +
           "?auth=" + UrlEncode(config.GetOr(platform::keys::kLyricsServiceAccessCode, ""));
}

} // namespace

std::string UrlEncode(std::string_view value) {
    return platform::text::PercentEncode(platform::text::ToAnsi(value));
}

std::string SearchRequest(std::string_view artist, std::string_view title) {
    return SearchRequestForQuery(UrlEncode(artist) + "&songtitle=" + UrlEncode(title));
}

std::string SearchRequestForQuery(std::string_view songQuery) {
    return RequestStart("api_search.php") + "&artist=" + std::string(songQuery);
}

std::string LyricsRequest(std::string_view hid) {
    return RequestStart("api_lyrics.php") + "&hid=" + UrlEncode(hid);
}

} // namespace mainwindow
