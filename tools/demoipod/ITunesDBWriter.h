#pragma once
// A whole iTunesDB file as an iPod holds it: the database header, the song list and the
// playlist section with the master playlist listing every song. Songs and items are made by
// the database's own chunk builders; the three headers only a writer of whole files needs
// (mhbd, the song list's mhsd, mhlt) are made here.
#include <cstdint>
#include <string>
#include <vector>

namespace demoipod {

struct DbSong {
    std::int32_t id = 0;
    std::string title;
    std::string artist;
    std::string album;
    std::string genre;
    std::string fileType; // "MPEG audio file"
    std::string location; // as iTunes stores it: ":iPod_Control:Music:F00:ABCD.mp3"
    std::int32_t sizeBytes = 0;
    std::int32_t seconds = 0;
    std::int32_t track = 0;
};

// The file's bytes; the master playlist is named masterTitle.
std::string ITunesDBBytes(const std::vector<DbSong>& songs,
                          const std::string& masterTitle = "iPod");

} // namespace demoipod
