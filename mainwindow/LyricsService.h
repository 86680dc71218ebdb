#pragma once
// Request addresses of the lyrics service and the query encoding shared by every request
// the program builds (lyrics service and maker's site).
#include <string>
#include <string_view>

namespace mainwindow {

// Percent-encodes a query value from its bytes in the ANSI code page: letters, digits and
// "-", "_", ".", "~" stay, every other byte becomes "%" and two upper-case hex digits.
std::string UrlEncode(std::string_view value);

// LyricsServiceAddress + "/api_search.php?auth=<code>&artist=<artist>&songtitle=<title>".
// An empty artist still sends "&artist=" with an empty value.
std::string SearchRequest(std::string_view artist, std::string_view title);

// The same address for a song query that already holds the encoded artist, "&songtitle=" and
// the encoded title: the fixed part up to and including "&artist=", then songQuery.
std::string SearchRequestForQuery(std::string_view songQuery);

// LyricsServiceAddress + "/api_lyrics.php?auth=<code>&hid=<encoded lyrics id>".
std::string LyricsRequest(std::string_view hid);

} // namespace mainwindow
