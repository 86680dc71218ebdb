#pragma once
// The ID3v1.1 block: the last 128 bytes of an MP3 file.
//
//   offset  length  field
//        0       3  "TAG"
//        3      30  title      (text; read up to the first NUL, written padded with blanks)
//       33      30  artist
//       63      30  album
//       93       4  year
//       97      28  comment
//      125       1  zero
//      126       1  track      (0: no track)
//      127       1  genre      (index of the genre names; 255: none)
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tags::id3v111 {

inline constexpr std::size_t kBlockLength = 128;
inline constexpr std::string_view kTagId = "TAG";

struct Field {
    std::size_t offset;
    std::size_t length;
};
inline constexpr Field kTitle{3, 30};
inline constexpr Field kArtist{33, 30};
inline constexpr Field kAlbum{63, 30};
inline constexpr Field kYear{93, 4};
inline constexpr Field kComment{97, 28};
inline constexpr std::size_t kZeroOffset = 125;
inline constexpr std::size_t kTrackOffset = 126;
inline constexpr std::size_t kGenreOffset = 127;

// True when 128 bytes begin with "TAG" (exact case).
inline bool IsBlock(std::string_view bytes) {
    return bytes.size() == kBlockLength && bytes.substr(0, kTagId.size()) == kTagId;
}

} // namespace tags::id3v111
