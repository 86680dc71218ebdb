#pragma once
// One synchronous HTTP GET whose body comes back as text.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::http {

// The agent name every request announces; the same for all requests.
inline constexpr std::string_view RequestAgent = "Orvane/2.2";

// Upper bound of a reply body; a longer body counts as a failed transfer.
inline constexpr std::size_t kMaxReplyBytes = 16u * 1024u * 1024u;

// Fetches address (http or https only) with one GET, always from the server (no cache), and
// returns the body whatever the HTTP status, each byte one character of the ANSI code page,
// as UTF-8. Any failure (bad address, no connection, unknown host, refused connection,
// broken or over-long transfer, 60 s time-out) gives the empty text. Nothing is logged.
std::string FetchUrlText(std::string_view address);

} // namespace platform::http
