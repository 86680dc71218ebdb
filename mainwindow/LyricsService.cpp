#include "mainwindow/LyricsService.h"

#include "platform/config/Config.h"
#include "platform/text/CodePage.h"

namespace mainwindow {
namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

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
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : platform::text::ToAnsi(value)) {
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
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
