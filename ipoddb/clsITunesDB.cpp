/*
 * Answers song and playlist lookups from the two slot tables. Filled song slots are read through
 * PeekSong, and the playlist totals sum over a playlist's song slots.
 */
#include "ipoddb/clsITunesDB.h"

#include "ipoddb/Rounding.h"

namespace ipoddb {

std::string clsITunesDB::GetUpdateDisallowedMessage() const {
    return "There seems to be a error with your iPods database. Please visit our help section "
           "for more information.";
}

std::shared_ptr<clsSong> clsITunesDB::GetSong(std::int32_t index) {
    auto& slot = songArray_.Slot(index);
    if (!slot) {
        slot = std::make_shared<clsSong>();
    }
    return slot;
}

std::shared_ptr<clsPlaylist> clsITunesDB::GetPlaylist(std::int32_t index) const {
    return playlistArray_.At(index);
}

std::int32_t clsITunesDB::GetSongIndexByID(std::int32_t ID) {
    // Scans slots 0 to nbrIPodSongs - 1 through GetSong, so every empty slot it passes gets an
    // empty song with ID 0.
    for (std::int32_t i = 0; i < nbrIPodSongs; ++i) {
        if (GetSong(i)->ID == ID) {
            return i;
        }
    }
    return 0;
}

const clsSong* clsITunesDB::PeekSong(std::int64_t index) const {
    // One shared empty song stands for every empty slot, so an empty slot adds 0 to the totals
    // without filling the table.
    static const clsSong empty;
    const auto& song = songArray_.At(index);
    return song ? song.get() : &empty;
}

std::int32_t clsITunesDB::PlaylistTotalLength(std::int32_t playlistIndex) const {
    const auto playlist = playlistArray_.At(playlistIndex);
    // Slot 1 holds no playlist, so asking for its totals fails here; Fail is not expected to
    // return.
    if (!playlist) {
        platform::Fail(platform::FailureKind::ObjectNotSet);
    }
    // Summing in 64 bits keeps a long playlist from overflowing before the sum is narrowed to 32
    // bits.
    std::int64_t total = 0;
    for (const auto index : playlist->songs) {
        total += PeekSong(index)->length;
    }
    return SaturateToLong(total);
}

std::int32_t clsITunesDB::PlaylistTotalFileSize(std::int32_t playlistIndex) const {
    const auto playlist = playlistArray_.At(playlistIndex);
    if (!playlist) {
        platform::Fail(platform::FailureKind::ObjectNotSet);
    }
    std::int32_t total = 0;
    for (const auto index : playlist->songs) {
        total = AddRoundedSize(total, PeekSong(index)->filesize);
    }
    return total;
}

} // namespace ipoddb
