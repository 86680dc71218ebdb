#pragma once
// Values cut out of the lyrics service's XML replies by their fixed markers. The replies are
// not parsed as XML: markers are matched exactly, entities such as "&amp;" are left as they
// stand, and a missing marker gives an empty value.
#include <string>
#include <string_view>
#include <vector>

namespace mainwindow {

// The lyrics service's reply for a lyrics id it does not know.
inline constexpr const char* NotFoundReply = "<response code=\"4\">NOT_FOUND</response>";

// One hit of a search, in reply order.
struct SearchHit {
    std::string hid;    // the lyrics id as LyricsRequest takes it
    std::string title;  // after its last "/", blanks at its end removed
    std::string artist; // the same

    bool operator==(const SearchHit&) const = default;
};

// Reads a search reply (after ReadBackThroughTempFile): every "hid=" starts one hit.
std::vector<SearchHit> ParseSearchReply(std::string_view reply);

// The lyrics text between the first "<text>" and the first "</text>" of a lyrics reply, each
// segment (cut at every "<text>" in between) followed by CR LF CR LF; empty when missing.
std::string ExtractText(std::string_view reply);
// The song title between the first "<title>" and "</title>", with every CR LF removed.
std::string ExtractTitle(std::string_view reply);
// The artist between the first "<name>" and "</name>", with every "</artist>" and then every
// CR LF removed.
std::string ExtractArtist(std::string_view reply);

} // namespace mainwindow
