/*
 * Gives clsITunesDB its chunk-building methods, each forwarding to the free function of the same
 * name in ipoddb::chunks. Of these, only BuildMHIT adds object state: it passes dbVersion_, so
 * that the song header's length follows the version of the database.
 */
#include "ipoddb/ChunkBuilders.h"
#include "ipoddb/clsITunesDB.h"

namespace ipoddb {

std::string clsITunesDB::BuildMHIT(std::int32_t mhodCount, std::int32_t mhodsLength,
                                   std::int32_t songId, std::int32_t fileSize, std::int32_t seconds,
                                   std::int32_t trackNbr, std::int32_t bitrate) const {
    return chunks::BuildMHIT(dbVersion_, mhodCount, mhodsLength, songId, fileSize, seconds,
                             trackNbr, bitrate);
}

std::string clsITunesDB::BuildMHOD(const std::string& text, std::int32_t position,
                                   std::int32_t type) {
    return chunks::BuildMHOD(text, position, type);
}

std::string clsITunesDB::BuildMHSD(std::int32_t contentLength) {
    return chunks::BuildMHSD(contentLength);
}

std::string clsITunesDB::BuildMHLP(std::int32_t playlistCount) {
    return chunks::BuildMHLP(playlistCount);
}

std::string clsITunesDB::BuildMHYP(std::int32_t p1, std::int32_t p2, std::int32_t p3,
                                   std::int32_t p4, std::int32_t p5) {
    return chunks::BuildMHYP(p1, p2, p3, p4, p5);
}

std::string clsITunesDB::BuildMHIP(std::int32_t trackId) {
    return chunks::BuildMHIP(trackId);
}

// Four bytes with the low byte first; 258 gives 02 01 00 00.
std::string clsITunesDB::LongToByteString(std::int32_t value) {
    return chunks::LongToByteString(value);
}

} // namespace ipoddb
