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

constexpr const char* kNoIPodText =
    "Your iPod could not be detected. Please make sure that you have entered the correct drive "
    "letter and that it is connected properly to your computer. Message code 74991";
constexpr const char* kNotSetUpText = "You have yet to set up your iPod with iTunes. Please open "
                                      "iTunes and begin transfering songs to your iPod!";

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

bool FillsASongField(std::int32_t type) {
    return (type >= 1 && type <= 6) || type == 8;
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
    const std::string path = settings::CurrentIPodDrive() + kDatabasePath;

    if (!platform::fs::FileExists(path)) {
        platform::MsgBox(kNoIPodText, platform::MsgButtons::OK, platform::MsgIcon::Critical,
                         "No iPod found");
        return;
    }

    platform::fs::File file(path, platform::fs::File::Mode::Read);
    DbFileReader in(file);
    dbFileLength_ = SaturateToLong(in.Length());
    if (in.Length() < kSmallestSetUpDatabase) {
        platform::MsgBox(kNotSetUpText, platform::MsgButtons::OK, platform::MsgIcon::Critical,
                         "iPod not set up");
        CloseQuietly(file);
        platform::End();
    }

    bool damaged = false;
    dataBufferBytes_ = 0;
    idIndex_.clear();
    idIndexBuilt_ = false;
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
        idIndex_ = {};
        CloseQuietly(file);
        throw;
    }
    idIndex_ = {};
    idIndexBuilt_ = false;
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

    playlistArray_.Reset(3);
    auto all = std::make_shared<clsPlaylist>();
    all->Title = "<All Songs>";
    playlistArray_.Slot(0) = std::move(all);

    if (nbrIPodSongs < 0 || nbrIPodSongs > in.Length()) {
        nbrIPodSongs = 0;
        songArray_.Reset(1);
        throw DamagedDatabase{};
    }
    songArray_.Reset(std::int64_t{nbrIPodSongs} + 1);

    std::int64_t offset = songList + in.Long(songList + 4);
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

bool clsITunesDB::ParseSong(DbFileReader& in, std::int64_t& offset, std::int32_t slot) {
    auto song = std::make_shared<clsSong>();
    song->iTunesDBOffset = SaturateToLong(offset + 1);
    const auto header = ReadMHITHeader(in, offset);
    song->ID = header.songId;
    song->entryLength = header.entryLength;
    song->rating = header.rating;
    song->filesize = header.sizeMB;
    song->length = header.seconds;
    song->trackNbr = header.trackNbr;
    song->displayedRating = DisplayedRating(header.rating);
    song->lengthMinsSecs = "1";

    bool listGoesOn = true;
    for (bool songGoesOn = true; songGoesOn;) {
        auto chunk = ReadMHOD(in, offset, TextWanted::SongFields);
        switch (chunk.kind) {
        case ChunkString::Kind::Mhod:
            switch (chunk.type) {
            case 1:
                song->Title = std::move(chunk.text);
                break;
            case 2:
                std::replace(chunk.text.begin(), chunk.text.end(), ':', '\\');
                song->filename = std::move(chunk.text);
                break;
            case 3:
                song->Album = std::move(chunk.text);
                break;
            case 4:
                song->Artist = std::move(chunk.text);
                break;
            case 5:
                song->Genre = std::move(chunk.text);
                break;
            case 6:
                song->fileType = std::move(chunk.text);
                break;
            case 8:
                song->Comment = std::move(chunk.text);
                break;
            default:
                break;
            }
            break;
        case ChunkString::Kind::Mhit:
            songGoesOn = false;
            break;
        case ChunkString::Kind::Mhsd:
            songGoesOn = false;
            listGoesOn = false;
            break;
        case ChunkString::Kind::Other:
            throw DamagedDatabase{};
        }
    }
    song->index = slot;
    songArray_.Slot(slot) = std::move(song);
    return listGoesOn;
}

SongHeaderRecord clsITunesDB::ReadMHITHeader(DbFileReader& in, std::int64_t& offset) {
    const auto head = in.Head(offset);
    SongHeaderRecord r;
    const std::int32_t headerLength = head.Long(4);
    r.entryLength = head.Long(8);
    r.songId = head.Long(16);
    r.rating = static_cast<std::int16_t>(RoundHalfEven(head.Byte(31) / 20.0));
    const double sizeTenths = static_cast<double>(head.Long(36)) * 10.0 / 1048576.0;
    r.sizeMB = static_cast<float>(RoundHalfEven(sizeTenths) / 10.0);
    r.seconds = static_cast<std::int32_t>(RoundHalfEven(head.Long(40) / 1000.0));
    r.trackNbr = head.Long(44);
    // A header that does not move the reading forward would read the same song again and
    // again.
    if (headerLength <= 0) {
        throw DamagedDatabase{};
    }
    offset += headerLength;
    return r;
}

ChunkString clsITunesDB::ReadMHOD(DbFileReader& in, std::int64_t& offset, TextWanted wanted) {
    static constexpr auto kMhod = DbFileReader::TagCode("mhod");
    static constexpr auto kMhit = DbFileReader::TagCode("mhit");
    static constexpr auto kMhsd = DbFileReader::TagCode("mhsd");
    const auto head = in.Head<ShortChunkHead::kSize>(offset);
    const std::uint32_t tag = head.Tag();
    ChunkString chunk;
    if (tag == kMhod) {
        const std::int32_t total = head.Long(8);
        chunk.type = head.Byte(12);
        const std::int32_t textAt = chunk.type >= 14 && chunk.type <= 16 ? 24 : 40;
        if (total < textAt || !in.Contains(offset, total)) {
            throw DamagedDatabase{};
        }
        chunk.kind = ChunkString::Kind::Mhod;
        if (wanted == TextWanted::Any ||
            (wanted == TextWanted::SongFields && FillsASongField(chunk.type))) {
            std::string scratch;
            chunk.text = Utf16LeToUtf8(in.View(offset + textAt, total - textAt, scratch));
        }
        offset += total;
    } else if (tag == kMhit) {
        chunk.kind = ChunkString::Kind::Mhit;
    } else if (tag == kMhsd) {
        chunk.kind = ChunkString::Kind::Mhsd;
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
        if (ReadMHOD(in, offset, TextWanted::None).kind != ChunkString::Kind::Mhod) {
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
    const auto master = playlistArray_.At(0);
    master->iTunesDBOffset = SaturateToLong(offset + 1);
    const auto masterHeader = ReadMHYPHeader(in, offset);
    master->sizeBytes = masterHeader.totalLength;
    offset += std::int64_t{masterHeader.totalLength} - masterHeader.headerLength;
    master->songs.resize(static_cast<std::size_t>(nbrIPodSongs));
    std::iota(master->songs.begin(), master->songs.end(), 0);
    master->totalLength = PlaylistTotalLength(0);
    master->totalFileSize = PlaylistTotalFileSize(0);

    const std::int32_t others = count - 1;
    for (std::int32_t j = 0; j < others; ++j) {
        if (!in.TagIs(offset, "mhyp")) {
            updateAllowed_ = false;
            nbrIPodPlaylists = 0;
            return;
        }
        const std::int64_t start = offset;
        const auto header = ReadMHYPHeader(in, offset);
        auto first = ReadMHOD(in, offset, TextWanted::Any);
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
            dataBufferBytes_ += header.totalLength;
            if (dataBufferBytes_ > in.Length()) {
                throw DamagedDatabase{};
            }
            playlist->dataBuffer = in.Bytes(start, header.totalLength);
        }

        auto kind = first.kind;
        while (kind == ChunkString::Kind::Mhod) {
            kind = ReadMHOD(in, offset, TextWanted::None).kind;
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
    // The songs do not change while the file is read, so their IDs are sorted once; the
    // lowest slot of an ID comes first. Empty slots read as ID 0, which no item asks for.
    if (!idIndexBuilt_) {
        const auto held = std::min<std::int64_t>(nbrIPodSongs, songArray_.HeldCount());
        idIndex_.clear();
        idIndex_.reserve(static_cast<std::size_t>(held));
        for (std::int64_t i = 0; i < held; ++i) {
            if (const auto& song = songArray_.At(i)) {
                idIndex_.emplace_back(song->ID, static_cast<std::int32_t>(i));
            }
        }
        if (!std::is_sorted(idIndex_.begin(), idIndex_.end())) {
            std::sort(idIndex_.begin(), idIndex_.end());
        }
        idIndexBuilt_ = true;
    }
    const auto it = std::lower_bound(idIndex_.begin(), idIndex_.end(),
                                     std::make_pair(trackId, std::int32_t{-1}));
    return it != idIndex_.end() && it->first == trackId ? it->second : 0;
}

} // namespace ipoddb
