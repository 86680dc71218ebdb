#pragma once
// Small rules on texts that several parts of the program share: trimming, replacing, comparing
// without letter case, splitting at a separator.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// Blanks (only ' ') removed at the ends, as the program's Trim, LTrim and RTrim do.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);
// Replace every occurrence of what by with (what must not be empty).
std::string Replace(std::string_view s, std::string_view what, std::string_view with);
// Compare ignoring ASCII letter case.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerAscii(std::string_view s);

// The pieces of text between the separators (one piece for a text without one; an empty text
// is one empty piece). The separator must not be empty.
std::vector<std::string> Split(std::string_view text, std::string_view separator);
// Piece i; fails with "Subscript out of range" when there are fewer pieces.
const std::string& PieceAt(const std::vector<std::string>& pieces, std::size_t i);

} // namespace platform::text
