/*
 * Assembles an iTunesDB file as one byte string of nested chunks, each starting with a four-letter
 * tag and its header length. The song section holds an mhlt and then, for each song, an mhit
 * followed by its mhods. The playlist section holds an mhlp and a master playlist that lists every
 * song by id. Each container's length is taken from its finished content, so content is always
 * built before the header that wraps it.
 */
#include "tools/demoipod/ITunesDBWriter.h"

#include "ipoddb/ChunkBuilders.h"

namespace demoipod {
namespace {

using namespace ipoddb::chunks;

// Database version 11: the song headers are 156 bytes long.
constexpr std::int32_t kDbVersion = 11;
constexpr std::int32_t kMhbdLength = 104;
constexpr std::int32_t kMhsdLength = 96;
constexpr std::int32_t kMhltLength = 92;

// Makes a zero-filled header of the full length, with the tag at offset 0 and the header length at
// offset 4. Callers write their own fields at fixed offsets after that.
std::string Header(const char* tag, std::int32_t headerLength) {
    std::string b(static_cast<std::size_t>(headerLength), '\0');
    b.replace(0, 4, tag);
    b.replace(4, 4, LongToByteString(headerLength));
    return b;
}

std::string Mhbd(std::int32_t totalLength) {
    std::string b = Header("mhbd", kMhbdLength);
    b.replace(8, 4, LongToByteString(totalLength)); // +8  the whole file
    b.replace(12, 4, LongToByteString(1));          // +12 always 1
    b.replace(16, 4, LongToByteString(kDbVersion)); // +16 database version
    b.replace(20, 4, LongToByteString(2));          // +20 number of sections
    return b;
}

std::string SongSection(std::int32_t contentLength) {
    std::string b = Header("mhsd", kMhsdLength);
    b.replace(8, 4, LongToByteString(kMhsdLength + contentLength)); // +8  header and content
    b.replace(12, 4, LongToByteString(1));                          // +12 type 1: songs
    return b;
}

std::string Mhlt(std::int32_t songCount) {
    std::string b = Header("mhlt", kMhltLength);
    b.replace(8, 4, LongToByteString(songCount)); // +8 number of songs
    return b;
}

std::string Song(const DbSong& s) {
    std::string mhods;
    std::int32_t count = 0;
    // Empty strings get no mhod and are not counted, so the count given to BuildMHIT matches the
    // mhods appended; a song with an empty genre gets five.
    const auto add = [&](const std::string& text, std::int32_t type) {
        if (!text.empty()) {
            mhods += BuildMHOD(text, 0, type);
            ++count;
        }
    };
    add(s.title, 1);
    add(s.location, 2);
    add(s.album, 3);
    add(s.artist, 4);
    add(s.genre, 5);
    add(s.fileType, 6);
    return BuildMHIT(kDbVersion, count, static_cast<std::int32_t>(mhods.size()), s.id, s.sizeBytes,
                     s.seconds, s.track, 128) +
           mhods;
}

std::string MasterPlaylist(const std::vector<DbSong>& songs, const std::string& title) {
    std::string body = BuildMHOD(title, 0, 1);
    std::int32_t position = 0;
    for (const auto& s : songs) {
        body += BuildMHIP(s.id);
        // Each item's position counts from 1 in song order, and every song id gets one item.
        body += BuildMHOD("", ++position, 100); // the item's position
    }
    return BuildMHYP({.contentLength = static_cast<std::int32_t>(body.size()),
                      .mhodCount = 0,
                      .itemCount = static_cast<std::int32_t>(songs.size()),
                      .masterFlag = 1,
                      .valueAt32 = 1}) +
           body;
}

} // namespace

std::string ITunesDBBytes(const std::vector<DbSong>& songs, const std::string& masterTitle) {
    // The mhlt header carries the song count; each song's mhit and mhods are appended after it.
    std::string songList = Mhlt(static_cast<std::int32_t>(songs.size()));
    for (const auto& s : songs) {
        songList += Song(s);
    }
    const std::string playlists = BuildMHLP(1) + MasterPlaylist(songs, masterTitle);
    const std::string body = SongSection(static_cast<std::int32_t>(songList.size())) + songList +
                             BuildMHSD(static_cast<std::int32_t>(playlists.size())) + playlists;
    // The total length adds the mhbd's own 104 bytes to the body, so it covers the whole file.
    return Mhbd(kMhbdLength + static_cast<std::int32_t>(body.size())) + body;
}

} // namespace demoipod
