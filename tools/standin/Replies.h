#pragma once
// Reply documents of the stand-in lyrics service and pages of the stand-in maker site.
// All texts are Windows-1252 bytes.
#include "SongStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Escapes &, <, > and " for XML and HTML.
std::string Escape(std::string_view text);

// The search reply: one result per hit, each carrying hid="<id>", a blank and
// exactMatch="true|false", then <title>, then <artist><name>...</name></artist>.
std::string SearchReply(const std::vector<const Song*>& hits, std::string_view artist,
                        std::string_view title);
// The lyrics reply: <title>, <artist><name>...</name></artist> and <text>.
std::string LyricsReply(const Song& song);
// The reply for a lyrics id the service does not know.
std::string NotFoundReply();
// The reply for a missing or wrong access code.
std::string AccessDeniedReply();

// The featured page: an orvane: link per song ("orvane:\\<id> -find").
std::string FeaturedPage(const std::vector<Song>& songs, std::string_view version);
// A small page with a title and one paragraph (both escaped here).
std::string SimplePage(std::string_view title, std::string_view paragraph);

} // namespace standin
