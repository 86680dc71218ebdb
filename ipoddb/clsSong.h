#pragma once
// One song of the iPod's music database, as the reader fills it.
#include <cstdint>
#include <string>

namespace ipoddb {

struct clsSong {
    std::int32_t ID = 0;         // the song's database ID
    std::string Title;           // mhod type 1
    std::string Artist;          // mhod type 4
    std::string Album;           // mhod type 3
    std::string Genre;           // mhod type 5
    std::string fileType;        // mhod type 6
    std::string filename;        // mhod type 2 with every ":" turned into "\"
    std::string Comment;         // mhod type 8
    std::string displayedRating; // "*** (3)"; " (0)" for no stars
    std::int16_t rating = 0;     // stars
    float filesize = 0;          // megabytes, one decimal
    std::int32_t length = 0;     // whole seconds
    std::string lengthMinsSecs;  // the reader puts "1" here
    std::int32_t trackNbr = 0;
    std::int32_t bitrate = 0;        // not filled by the reader
    std::int32_t index = 0;          // slot in the song table
    std::int32_t iTunesDBOffset = 0; // position of the song's mhit, counted from 1
    std::int32_t entryLength = 0;    // the mhit's total length, its mhods included
};

} // namespace ipoddb
