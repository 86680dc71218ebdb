// The iTunesDB reader: walks the file by offsets and the lengths its chunks give.
#include "ipoddb/DbFileReader.h"
#include "ipoddb/Rounding.h"
#include "ipoddb/TextCase.h"
#include "ipoddb/Utf16Text.h"
#include "ipoddb/clsITunesDB.h"
#include "platform/App.h"
#include "platform/Failure.h"
#include "platform/forms/Dialogs.h"
#include "platform/fs/FileSystem.h"
#include "settings/IPodDrive.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace ipoddb {
namespace {

// Thrown inside the reader when the file is damaged beyond reading on; what was stored
// until then stays.
struct DamagedDatabase {};

constexpr const char* kDatabasePath = "\\ipod_control\\itunes\\iTunesDB";
constexpr std::int64_t kSmallestSetUpDatabase = 250;
// Every song takes at least the fixed fields of its mhit's header that the reader takes.
constexpr std::int64_t kSmallestSong = DbFileReader::kLargestHead;

constexpr const char* kNoIPodText =
    "Your iPod could not be detected. Please make sure that you have entered the correct drive "
    "letter and that it is connected properly to your computer. Message code 74991";
constexpr const char* kNotSetUpText = "You have yet to set up your iPod with iTunes. Please open "
                                      "iTunes and begin transfering songs to your iPod!";

// Puts text into a field in place of what it held, taking no more room than the text needs.
void StoreText(std::string& field, std::string_view text) {
    field.clear();
    if (text.size() <= field.capacity()) {
        field.append(text);
    } else {
        field = std::string(text);
    }
}

// "*** (3)": a star per point of the rating, then the rating in parentheses.
const std::string& DisplayedRating(std::int16_t stars) {
    static const auto texts = [] {
        std::array<std::string, 14> t; // a rating byte gives 0 to 13 stars
        for (std::size_t i = 0; i < t.size(); ++i) {
            t[i] = std::string(i, '*') + " (" + std::to_string(i) + ")";
        }
        return t;
    }();
    return texts.at(static_cast<std::size_t>(stars));
}

// The song field that a text chunk of the type fills, or null.
std::string clsSong::*SongField(std::int32_t type) {
    switch (type) {
    case 1:
        return &clsSong::Title;
    case 2:
        return &clsSong::filename;
    case 3:
        return &clsSong::Album;
    case 4:
        return &clsSong::Artist;
    case 5:
        return &clsSong::Genre;
    case 6:
        return &clsSong::fileType;
    case 8:
        return &clsSong::Comment;
    default:
        return nullptr;
    }
}

// A count read from the file must lie within 0 and the file's length.
void CheckCount(std::int64_t count, const DbFileReader& in) {
    if (count < 0 || count > in.Length()) {
        throw DamagedDatabase{};
    }
}

void CloseQuietly(platform::fs::File& file) {
    try {
        file.Close();
    } catch (const platform::Failure&) {
        // Closing a file that was only read loses nothing.
    }
}

} // namespace

void clsITunesDB::ParseDBFile() {
    updateAllowed_ = true;
    songArray_.Reset(0);
    playlistArray_.Reset(0);
    nbrIPodSongs = 0;
    nbrIPodPlaylists = 0;
    databaseFound_ = false;
    if (!settings::IPodFileExists(kDatabasePath)) {
        platform::MsgBox(kNoIPodText, platform::MsgButtons::OK, platform::MsgIcon::Critical,
                         "No iPod found");
        return;
    }
    databaseFound_ = true;

    platform::fs::File file(settings::IPodPath(kDatabasePath), platform::fs::File::Mode::Read);
    DbFileReader in(file);
    dbFileLength_ = SaturateToLong(in.Length());
    if (in.Length() < kSmallestSetUpDatabase) {
        platform::MsgBox(kNotSetUpText, platform::MsgButtons::OK, platform::MsgIcon::Critical,
                         "iPod not set up");
        CloseQuietly(file);
        platform::End();
    }

    bool damaged = false;
    reading_ = {};
    try {
        ReadTables(in);
    } catch (const DamagedDatabase&) {
        damaged = true;
    } catch (...) {
        // The file could not be read to its end: nothing of it is kept.
        songArray_.Reset(0);
        playlistArray_.Reset(0);
        nbrIPodSongs = 0;
        nbrIPodPlaylists = 0;
        reading_ = {};
        CloseQuietly(file);
        throw;
    }
    reading_ = {};
    CloseQuietly(file);

    if (damaged) {
        updateAllowed_ = false;
        nbrIPodPlaylists = 2;
    } else {
        nbrIPodPlaylists = SaturateToLong(std::int64_t{nbrIPodPlaylists} + 2);
    }
    if (!updateAllowed_) {
        platform::MsgBox(GetUpdateDisallowedMessage(), platform::MsgButtons::OK,
                         platform::MsgIcon::Exclamation);
    }
    updateRequired_ = false;
}

void clsITunesDB::ReadTables(DbFileReader& in) {
    dbVersion_ = in.Long(16);
    // The song list's section follows the mhbd's header; the mhlt follows the section's
    // header and holds the song count; the first song follows the mhlt's header.
    const std::int64_t songSection = in.Long(4);
    const std::int64_t songList = songSection + in.Long(songSection + 4);
    nbrIPodSongs = in.Long(songList + 8);
    const std::int64_t firstSong = songList + in.Long(songList + 4);
    // More songs than the file can hold from the first one on can only come from damage; the
    // song table never grows by such a count.
    const std::int64_t room =
        firstSong >= 0 && firstSong < in.Length() ? in.Length() - firstSong : 0;

    playlistArray_.Reset(3);
    auto all = std::make_shared<clsPlaylist>();
    all->Title = "<All Songs>";
    playlistArray_.Slot(0) = std::move(all);

    if (nbrIPodSongs < 0 || nbrIPodSongs > in.Length() || nbrIPodSongs > room / kSmallestSong) {
        nbrIPodSongs = 0;
        songArray_.Reset(1);
        throw DamagedDatabase{};
    }
    songArray_.Reset(std::int64_t{nbrIPodSongs} + 1);

    std::int64_t offset = firstSong;
    for (std::int64_t i = 0; i < nbrIPodSongs; ++i) {
        if (!ParseSong(in, offset, static_cast<std::int32_t>(i))) {
            break;
        }
    }

    songListEndPos_ = SaturateToLong(offset + 1);
    if (!in.TagIs(offset, "mhsd")) {
        updateAllowed_ = false;
    }
    const auto section = ReadMHSDHeader(in, offset);
    if (section.type == 3) {
        offset += section.totalLength; // the podcast list, skipped whole
    }
    ParsePlaylists(in, offset);
}

[[gnu::always_inline]] inline ChunkPlace clsITunesDB::LocateMHOD(DbFileReader& in,
                                                                 std::int64_t& offset) {
    static constexpr auto kMhod = DbFileReader::TagCode("mhod");
    static constexpr auto kMhit = DbFileReader::TagCode("mhit");
    static constexpr auto kMhsd = DbFileReader::TagCode("mhsd");
    const auto head = in.Head<ShortChunkHead::kSize>(offset);
    const std::uint32_t tag = head.Tag();
    ChunkPlace chunk;
    if (tag == kMhod) {
        const std::int32_t total = head.Long(8);
        chunk.type = head.Byte(12);
        const std::int32_t textAt = chunk.type >= 14 && chunk.type <= 16 ? 24 : 40;
        if (total < textAt || !in.Contains(offset, total)) {
            throw DamagedDatabase{};
        }
        chunk.kind = ChunkString::Kind::Mhod;
        chunk.textAt = offset + textAt;
        chunk.textLength = total - textAt;
        offset += total;
    } else if (tag == kMhit) {
        chunk.kind = ChunkString::Kind::Mhit;
    } else if (tag == kMhsd) {
        chunk.kind = ChunkString::Kind::Mhsd;
    }
    return chunk;
}

bool clsITunesDB::ParseSong(DbFileReader& in, std::int64_t& offset, std::int32_t slot) {
    auto song = reading_.songBlocks.Next(std::int64_t{nbrIPodSongs} - slot);
    song->iTunesDBOffset = SaturateToLong(offset + 1);
    const auto header = ReadMHITHeader(in, offset);
    song->ID = header.songId;
    song->entryLength = header.entryLength;
    song->rating = header.rating;
    song->filesize = header.sizeMB;
    song->length = header.seconds;
    song->trackNbr = header.trackNbr;
    song->displayedRating = DisplayedRating(header.rating);
    song->lengthMinsSecs.assign(1, '1');

    bool listGoesOn = true;
    for (;;) {
        const auto chunk = LocateMHOD(in, offset);
        if (chunk.kind == ChunkString::Kind::Mhod) {
            // A later chunk of a type replaces the text of an earlier one.
            if (const auto field = SongField(chunk.type)) {
                auto& room = reading_.text;
                const auto textBytes = in.View(chunk.textAt, chunk.textLength);
                if (room.size() < Utf8Room(textBytes.size())) {
                    room.resize(Utf8Room(textBytes.size()));
                }
                // The location (type 2) is kept with Windows separators.
                const std::size_t length = chunk.type == 2
                                               ? Utf16LeToUtf8(textBytes, room.data(), ':', '\\')
                                               : Utf16LeToUtf8(textBytes, room.data());
                StoreText((*song).*field, std::string_view(room.data(), length));
            }
            continue;
        }
        if (chunk.kind == ChunkString::Kind::Mhsd) {
            listGoesOn = false;
            break;
        }
        if (chunk.kind == ChunkString::Kind::Mhit) {
            break;
        }
        throw DamagedDatabase{};
    }
    song->index = slot;
    reading_.songIds.Add(song->ID, slot);
    reading_.totalLength += song->length;
    reading_.totalFileSize = AddRoundedSize(reading_.totalFileSize, song->filesize);
    songArray_.Slot(slot) = std::move(song);
    return listGoesOn;
}

SongHeaderRecord clsITunesDB::ReadMHITHeader(DbFileReader& in, std::int64_t& offset) {
    const auto head = in.Head(offset);
    SongHeaderRecord r;
    const std::int32_t headerLength = head.Long(4);
    r.entryLength = head.Long(8);
    r.songId = head.Long(16);
    r.rating = static_cast<std::int16_t>(DivideRoundHalfEven(head.Byte(31), 20));
    const std::int64_t sizeTenths = DivideRoundHalfEven(std::int64_t{head.Long(36)} * 10, 1048576);
    r.sizeMB = static_cast<float>(static_cast<double>(sizeTenths) / 10.0);
    r.seconds = static_cast<std::int32_t>(DivideRoundHalfEven(head.Long(40), 1000));
    r.trackNbr = head.Long(44);
    // A header that does not move the reading forward would read the same song again and
    // again.
    if (headerLength <= 0) {
        throw DamagedDatabase{};
    }
    offset += headerLength;
    return r;
}

ChunkString clsITunesDB::ReadMHOD(DbFileReader& in, std::int64_t& offset) {
    const auto place = LocateMHOD(in, offset);
    ChunkString chunk;
    chunk.kind = place.kind;
    chunk.type = place.type;
    if (place.kind == ChunkString::Kind::Mhod) {
        chunk.text = Utf16LeToUtf8(in.View(place.textAt, place.textLength));
    }
    return chunk;
}

MhsdHeader clsITunesDB::ReadMHSDHeader(DbFileReader& in, std::int64_t offset) {
    const auto head = in.Head(offset);
    return {head.Long(4), head.Long(8), head.Long(12)};
}

MhypHeader clsITunesDB::ReadMHYPHeader(DbFileReader& in, std::int64_t& offset) {
    const auto head = in.Head(offset);
    MhypHeader h{head.Long(4), head.Long(8), head.Long(16)};
    if (h.headerLength <= 0) {
        throw DamagedDatabase{}; // would read the same playlist again and again
    }
    offset += h.headerLength;
    return h;
}

MhipHeader clsITunesDB::ReadMHIPHeader(DbFileReader& in, std::int64_t& offset) {
    const auto head = in.Head(offset);
    MhipHeader h{head.Long(4), head.Long(8), head.Long(12), head.Long(24)};
    if (h.totalLength <= 0) {
        throw DamagedDatabase{}; // would read the same item again and again
    }
    offset += h.totalLength;
    CheckCount(h.mhodCount, in);
    for (std::int32_t k = 0; k < h.mhodCount; ++k) {
        // A chunk that is no mhod does not move the offset: every further try meets it too.
        if (LocateMHOD(in, offset).kind != ChunkString::Kind::Mhod) {
            break;
        }
    }
    return h;
}

std::optional<std::int32_t> clsITunesDB::ReadPlaylistItem(DbFileReader& in, std::int64_t& offset) {
    if (!in.TagIs(offset, "mhip")) {
        updateAllowed_ = false;
        return std::nullopt;
    }
    return ReadMHIPHeader(in, offset).trackId;
}

void clsITunesDB::ParsePlaylists(DbFileReader& in, std::int64_t& offset) {
    offset += in.Long(offset + 4); // past the playlists' section header
    const std::int32_t count = in.Long(offset + 8);
    CheckCount(count, in);
    nbrIPodPlaylists = count - 1;
    playlistArray_.Resize(std::int64_t{count} + 1);
    offset += in.Long(offset + 4); // past the mhlp's header

    // The master playlist: its position and length; its own items are not read, it holds
    // every song slot below the count.
    if (!in.TagIs(offset, "mhyp")) {
        updateAllowed_ = false;
        nbrIPodPlaylists = 0;
        return;
    }
    // The reading moves past its header and then by the rest of its total length: the header
    // length cancels out, so any value of it (zero or below too) reads on.
    const auto master = playlistArray_.At(0);
    master->iTunesDBOffset = SaturateToLong(offset + 1);
    const auto masterHead = in.Head(offset);
    master->sizeBytes = masterHead.Long(8);
    offset += master->sizeBytes;
    master->songs.resize(static_cast<std::size_t>(nbrIPodSongs));
    std::iota(master->songs.begin(), master->songs.end(), 0);
    // The totals of every song slot below the count: the songs stored, added up as they
    // were read (the empty slots add nothing).
    master->totalLength = SaturateToLong(reading_.totalLength);
    master->totalFileSize = reading_.totalFileSize;

    const std::int32_t others = count - 1;
    for (std::int32_t j = 0; j < others; ++j) {
        if (!in.TagIs(offset, "mhyp")) {
            updateAllowed_ = false;
            nbrIPodPlaylists = 0;
            return;
        }
        const std::int64_t start = offset;
        const auto header = ReadMHYPHeader(in, offset);
        auto first = ReadMHOD(in, offset);
        auto playlist = std::make_shared<clsPlaylist>();
        if (first.kind == ChunkString::Kind::Mhod) {
            playlist->Title = std::move(first.text);
        }
        playlistArray_.Slot(std::int64_t{j} + 2) = playlist;

        if (SameTextIgnoringCase(playlist->Title, "Podcasts")) {
            playlist->useDataBuffer = true;
            if (header.totalLength < 0 || !in.Contains(start, header.totalLength)) {
                throw DamagedDatabase{};
            }
            // Playlists do not overlap: more bytes in all data buffers than the file holds
            // can only come from damage.
            reading_.dataBufferBytes += header.totalLength;
            if (reading_.dataBufferBytes > in.Length()) {
                throw DamagedDatabase{};
            }
            playlist->dataBuffer = in.Bytes(start, header.totalLength);
        }

        auto kind = first.kind;
        while (kind == ChunkString::Kind::Mhod) {
            kind = LocateMHOD(in, offset).kind;
        }
        if (kind == ChunkString::Kind::Mhsd) {
            return;
        }
        if (kind == ChunkString::Kind::Mhit) {
            throw DamagedDatabase{};
        }

        CheckCount(header.itemCount, in);
        for (std::int32_t k = 0; k < header.itemCount; ++k) {
            const auto track = ReadPlaylistItem(in, offset);
            if (!track) {
                break; // the offset stays: every later item of this playlist fails alike
            }
            if (*track > 0) {
                playlist->songs.push_back(SlotOfTrack(*track));
            }
        }
        playlist->totalLength = PlaylistTotalLength(j + 2);
        playlist->totalFileSize = PlaylistTotalFileSize(j + 2);
    }
}

std::int32_t clsITunesDB::SlotOfTrack(std::int32_t trackId) {
    // The songs do not change while the file is read: the look-up holds the songs stored.
    // Empty slots read as ID 0, which no item asks for.
    return reading_.songIds.Find(trackId);
}

} // namespace ipoddb
