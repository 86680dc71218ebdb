#pragma once
// What the database reader takes out of single chunks.
#include "ipoddb/SongBlocks.h"
#include "ipoddb/SongIdIndex.h"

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

// The next chunk as the reader finds it, before any text is read: for a text chunk (mhod),
// its type and where its text lies in the file.
struct ChunkPlace {
    ChunkString::Kind kind = ChunkString::Kind::Other;
    std::int32_t type = 0;
    std::int64_t textAt = 0;
    std::int64_t textLength = 0;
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

// What the reader keeps while it reads a file; nothing of it stays afterwards.
struct ReaderState {
    SongBlocks songBlocks; // where the songs read are made
    // Bytes copied into playlists' data buffers.
    std::int64_t dataBufferBytes = 0;
    // The slot of each song stored, by its ID, for the items of the playlists.
    SongIdIndex songIds;
    // The songs' lengths and sizes added up in slot order, as the totals of a playlist that
    // holds every song slot are.
    std::int64_t totalLength = 0;
    std::int32_t totalFileSize = 0;
    // Room for the UTF-8 form of the text being read.
    std::string text;
};

} // namespace ipoddb
