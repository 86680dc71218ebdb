#pragma once
// One playlist of the iPod's music database.
#include <cstdint>
#include <string>
#include <vector>

namespace ipoddb {

struct clsPlaylist {
    std::string Title;
    std::vector<std::int32_t> songs; // song slots in playlist order
    std::int32_t iTunesDBOffset = 0; // playlist 0 only: the master mhyp's position, from 1
    std::int32_t sizeBytes = 0;      // playlist 0 only: the master mhyp's total length
    bool useDataBuffer = false;      // the playlist titled "Podcasts", letter case ignored
    std::string dataBuffer;          // that playlist's whole mhyp, one char per byte
    std::int32_t totalLength = 0;    // sum of the songs' lengths
    std::int32_t totalFileSize = 0;  // sum of the songs' sizes, rounded at each step
};

} // namespace ipoddb
