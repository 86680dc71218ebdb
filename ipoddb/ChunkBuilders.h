#pragma once
// The bytes of new iTunesDB chunks. Every byte not set is 0; numbers are little-endian; a
// one-byte field holds 0 to 255 in its first byte with the next three bytes 0. A value that
// does not fit its field fails with the overflow error and builds nothing.
#include <cstdint>
#include <string>
#include <string_view>

namespace ipoddb::chunks {

// The 4 bytes of a Long, little-endian.
std::string LongToByteString(std::int32_t value);

// A song header: 156 bytes when dbVersion is below 12, else 244 (with 1 at 208). Its total
// length counts the mhods that will follow it (mhodsLength); seconds are stored as ms.
std::string BuildMHIT(std::int32_t dbVersion, std::int32_t mhodCount, std::int32_t mhodsLength,
                      std::int32_t songId, std::int32_t fileSize, std::int32_t seconds,
                      std::int32_t trackNbr, std::int32_t bitrate);

// A text chunk of the given type; the text (UTF-8 here) is stored as UTF-16 little-endian,
// from +40, or from +44 for type 100.
std::string BuildMHOD(std::string_view text, std::int32_t position, std::int32_t type);

// The playlists' section header (type 2), 96 bytes, counting contentLength after it.
std::string BuildMHSD(std::int32_t contentLength);

// The playlist list header, 92 bytes.
std::string BuildMHLP(std::int32_t playlistCount);

// What a playlist header holds besides its tag and header length; named at every call:
// BuildMHYP({.contentLength = n, .itemCount = 3, .mhodCount = 1}).
struct MhypFields {
    std::int32_t contentLength = 0; // its mhods and items; +8 holds 108 more (the header)
    std::int32_t mhodCount = 0;     // +12
    std::int32_t itemCount = 0;     // +16
    std::int32_t masterFlag = 0;    // +20: 1 for the master playlist
    std::int32_t valueAt32 = 0;     // +32
};

// A playlist header, 108 bytes.
std::string BuildMHYP(const MhypFields& fields);

// A playlist item, 76 bytes; its one mhod follows outside its total length.
std::string BuildMHIP(std::int32_t trackId);

} // namespace ipoddb::chunks
