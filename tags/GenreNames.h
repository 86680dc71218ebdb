#pragma once
// The genre names of the ID3v1.1 block: the 80 names of the ID3v1 list and the 68 of its
// common extension, indices 0 to 147, spelled as this program has always spelled them. The
// genre byte 255 means no genre.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tags {

inline constexpr std::size_t kGenreCount = 148;
inline constexpr std::uint8_t kNoGenre = 255;

// The names, index 0 first.
const std::array<std::string_view, kGenreCount>& GenreNameTable();

// A fresh list of the 148 names, as each tag object holds it.
std::vector<std::string> BuildGenreNames();

} // namespace tags
