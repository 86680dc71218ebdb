#pragma once
// Byte fixtures of iTunesDB files, made with the database's own chunk builders plus the
// database and song list headers that only the tests need.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ipoddbtest {

// Writes a Long (little-endian) into bytes at the offset.
void PutLong(std::string& bytes, std::size_t at, std::int32_t value);
std::int32_t GetLong(std::string_view bytes, std::size_t at);

// The database header (mhbd).
std::string Mhbd(std::int32_t headerLength, std::int32_t version, std::int32_t totalLength);
// A section header (mhsd) of the given type holding contentLength bytes after it.
std::string Mhsd(std::int32_t type, std::int32_t contentLength, std::int32_t headerLength = 96);
// The song list header (mhlt).
std::string Mhlt(std::int32_t songCount, std::int32_t headerLength = 92);

// The fields of one song of a built database: its mhit numbers and its texts.
struct SongFields {
    std::int32_t id = 1;
    std::string title;
    std::string artist;
    std::string album;
    std::string genre;
    std::string fileType;
    std::string location; // as iTunes stores it: ":iPod_Control:Music:F00:X.mp3"
    std::string comment;
    std::uint8_t ratingByte = 0;
    std::int32_t sizeBytes = 0;
    std::int32_t playMs = 0;
    std::int32_t track = 0;
    std::string extraMhods; // appended after the text chunks
};

// A song: its mhit and its mhods. headerLength 0 keeps the builder's length (156 below
// version 12, else 244); a larger one pads the header with zeros.
std::string Song(const SongFields& fields, std::int32_t dbVersion = 11,
                 std::int32_t headerLength = 0);

// A playlist (mhyp) with a title mhod and one item (mhip plus its position mhod) per ID.
std::string Playlist(const std::string& title, const std::vector<std::int32_t>& trackIds,
                     bool master = false);

// A whole database file.
struct Db {
    std::int32_t mhbdLength = 104;
    std::int32_t version = 11;
    std::vector<std::string> songs;            // each an mhit with its mhods
    std::optional<std::int32_t> songCount;     // the mhlt's count; the number of songs if unset
    std::string afterSongList;                 // chunks between the song list and the playlists
    std::vector<std::string> playlists;        // mhyp chunks, the master first
    std::optional<std::int32_t> playlistCount; // the mhlp's count; the number given if unset
    std::string tail;                          // bytes after the playlists

    std::string Bytes() const;
};

// Offset of the n-th (0-based) occurrence of a tag in the bytes.
std::size_t Find(std::string_view bytes, std::string_view tag, int n = 0);

} // namespace ipoddbtest
