/*
 * Builds iTunesDB byte images for the tests. The database, section and song-list headers are
 * written field by field here, and the other chunks come from the database's own builders.
 * Db::Bytes joins the songs and the playlists into their lists and wraps each list in a section.
 * It then puts the database header in front, whose total length is computed from the size of
 * everything after it. PutLong and GetLong handle the 32-bit little-endian fields at fixed
 * offsets, and Find locates chunks by tag for cases that patch bytes.
 */
#include "DbFixture.h"

#include "ipoddb/ChunkBuilders.h"

#include <stdexcept>

namespace ipoddbtest {

using namespace ipoddb::chunks;

// Replaces the four bytes starting at the offset with the builder's encoding of the value; the
// offset must already lie inside the string.
void PutLong(std::string& bytes, std::size_t at, std::int32_t value) {
    bytes.replace(at, 4, LongToByteString(value));
}

// Assembles the value least significant byte first. The unsigned char cast keeps bytes of 0x80 and
// above from sign-extending. For example, the bytes 28 29 6D 68 give 0x686D2928.
std::int32_t GetLong(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return static_cast<std::int32_t>(v);
}

std::string Mhbd(std::int32_t headerLength, std::int32_t version, std::int32_t totalLength) {
    // The header is zero-filled to its full length, so every field not set below reads as 0.
    std::string b(static_cast<std::size_t>(headerLength), '\0');
    b.replace(0, 4, "mhbd");     // +0  tag
    PutLong(b, 4, headerLength); // +4  header length
    PutLong(b, 8, totalLength);  // +8  total length: the whole file
    PutLong(b, 12, 1);           // +12 always 1
    PutLong(b, 16, version);     // +16 database version
    PutLong(b, 20, 2);           // +20 number of sections
    return b;
}

std::string Mhsd(std::int32_t type, std::int32_t contentLength, std::int32_t headerLength) {
    std::string b(static_cast<std::size_t>(headerLength), '\0');
    b.replace(0, 4, "mhsd");                     // +0  tag
    PutLong(b, 4, headerLength);                 // +4  header length
    PutLong(b, 8, headerLength + contentLength); // +8  total length, header and content
    PutLong(b, 12, type);                        // +12 1 songs, 2 playlists, 3 podcasts
    return b;
}

std::string Mhlt(std::int32_t songCount, std::int32_t headerLength) {
    std::string b(static_cast<std::size_t>(headerLength), '\0');
    b.replace(0, 4, "mhlt");     // +0 tag
    PutLong(b, 4, headerLength); // +4 header length
    PutLong(b, 8, songCount);    // +8 number of songs
    return b;
}

// Each non-empty text becomes one mhod of the type shown and is counted in the mhit's mhod count.
// The extraMhods bytes are added to the content length but not to that count, so a case can append
// chunks the mhit does not announce.
std::string Song(const SongFields& s, std::int32_t dbVersion, std::int32_t headerLength) {
    std::string mhods;
    std::int32_t count = 0;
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
    add(s.comment, 8);
    mhods += s.extraMhods;
    const auto mhodsLength = static_cast<std::int32_t>(mhods.size());
    std::string mhit = BuildMHIT(dbVersion, count, mhodsLength, s.id, s.sizeBytes, 0, s.track, 128);
    // A requested length above the builder's pads the header with zeros and rewrites both length
    // fields; 0 or any shorter value keeps the builder's mhit unchanged.
    if (headerLength > static_cast<std::int32_t>(mhit.size())) {
        mhit.resize(static_cast<std::size_t>(headerLength), '\0');
        PutLong(mhit, 4, headerLength);               // +4 header length
        PutLong(mhit, 8, headerLength + mhodsLength); // +8 total length with the mhods
    }
    // Play time and rating are written after any padding, at offsets that lie inside even the
    // unpadded header.
    PutLong(mhit, 40, s.playMs);                // +40 play time in ms (any, not whole seconds)
    mhit[31] = static_cast<char>(s.ratingByte); // +31 rating, 20 per star
    return mhit + mhods;
}

// Each ID adds an mhip and a position mhod numbered from 1. The mhyp's content length covers all
// of them, while its mhod count stays 1 for the title alone.
std::string Playlist(const std::string& title, const std::vector<std::int32_t>& trackIds,
                     bool master) {
    std::string body = BuildMHOD(title, 0, 1); // the title
    std::int32_t position = 0;
    for (const auto id : trackIds) {
        body += BuildMHIP(id);                  // the item, 76 bytes
        body += BuildMHOD("", ++position, 100); // its position, outside the item's length
    }
    return BuildMHYP({.contentLength = static_cast<std::int32_t>(body.size()),
                      .mhodCount = 1,
                      .itemCount = static_cast<std::int32_t>(trackIds.size()),
                      .masterFlag = master ? 1 : 0}) +
           body;
}

// Writes, in this order: the database header, the song section (mhlt plus songs), afterSongList,
// the playlist section, then tail. Each section's length covers only its own list, so
// afterSongList and tail are counted only in the mhbd's total length.
std::string Db::Bytes() const {
    std::string songBytes;
    for (const auto& s : songs) {
        songBytes += s;
    }
    const std::string songList =
        Mhlt(songCount.value_or(static_cast<std::int32_t>(songs.size()))) + songBytes;

    std::string playlistBytes;
    for (const auto& p : playlists) {
        playlistBytes += p;
    }
    const std::string playlistList =
        BuildMHLP(playlistCount.value_or(static_cast<std::int32_t>(playlists.size()))) +
        playlistBytes;

    const std::string body =
        Mhsd(1, static_cast<std::int32_t>(songList.size())) + songList + afterSongList +
        BuildMHSD(static_cast<std::int32_t>(playlistList.size())) + playlistList + tail;
    return Mhbd(mhbdLength, version, mhbdLength + static_cast<std::int32_t>(body.size())) + body;
}

// Each search starts one byte past the previous hit, so overlapping hits are counted; n = 1 gives
// the second one. A missing tag throws, so a fixture never patches at npos.
std::size_t Find(std::string_view bytes, std::string_view tag, int n) {
    std::size_t at = bytes.find(tag);
    for (int i = 0; i < n && at != std::string_view::npos; ++i) {
        at = bytes.find(tag, at + 1);
    }
    if (at == std::string_view::npos) {
        throw std::logic_error("tag not in fixture");
    }
    return at;
}

} // namespace ipoddbtest
