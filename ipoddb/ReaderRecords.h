#pragma once
// What the database reader takes out of single chunks.
#include <cstdint>
#include <string>

namespace ipoddb {

// The fields of a song header (mhit).
struct SongHeaderRecord {
    std::int32_t songId = 0;
    std::int32_t trackNbr = 0;
    std::int32_t seconds = 0;
    std::int16_t rating = 0;
    float sizeMB = 0;
    std::int32_t entryLength = 0;
};

// What the next chunk is: a text chunk (mhod) with its type and text, a song header, a
// section header, or any other chunk.
struct ChunkString {
    enum class Kind { Mhod, Mhit, Mhsd, Other };
    Kind kind = Kind::Other;
    std::int32_t type = 0;
    std::string text;
};

// Section header (mhsd).
struct MhsdHeader {
    std::int32_t headerLength = 0;
    std::int32_t totalLength = 0;
    std::int32_t type = 0;
};

// Playlist header (mhyp).
struct MhypHeader {
    std::int32_t headerLength = 0;
    std::int32_t totalLength = 0;
    std::int32_t itemCount = 0;
};

// Playlist item header (mhip).
struct MhipHeader {
    std::int32_t headerLength = 0;
    std::int32_t totalLength = 0;
    std::int32_t mhodCount = 0;
    std::int32_t trackId = 0;
};

} // namespace ipoddb
