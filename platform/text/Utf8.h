#pragma once
// Minimal UTF-8 decoding and encoding used by the text helpers.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::text {

// Decodes the character at pos and advances pos past it. A malformed byte decodes as
// itself (U+0080..U+00FF) and advances by one, so every input is walked to its end.
char32_t DecodeUtf8(std::string_view s, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

} // namespace platform::text
