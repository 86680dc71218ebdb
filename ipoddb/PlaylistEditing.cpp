// In-memory editing of the playlists read; nothing is written to the iPod.
#include "ipoddb/TextCase.h"
#include "ipoddb/clsITunesDB.h"
#include "platform/forms/Dialogs.h"

#include <algorithm>
#include <cstdint>

namespace ipoddb {

// Gives the playlist in a slot so it can be changed; a slot holding no playlist is reported
// through platform::Fail with ObjectNotSet.
std::shared_ptr<clsPlaylist> clsITunesDB::PlaylistForEdit(std::int32_t playlistIndex) const {
    auto playlist = playlistArray_.At(playlistIndex);
    if (!playlist) {
        platform::Fail(platform::FailureKind::ObjectNotSet);
    }
    return playlist;
}

// Titles are compared without regard to case, only in slots below nbrIPodPlaylists, and empty
// slots are passed over.
bool clsITunesDB::PlaylistExists(const std::string& Title) const {
    for (std::int32_t i = 0; i < nbrIPodPlaylists; ++i) {
        const auto& playlist = playlistArray_.At(i);
        if (playlist && SameTextIgnoringCase(playlist->Title, Title)) {
            return true;
        }
    }
    return false;
}

// Title is both read and written: when it is empty, the name typed into the input box is stored
// back into it. Gives -1 and changes nothing when the name stays empty or is already taken.
std::int32_t clsITunesDB::AddNewPlaylist(std::string& Title) {
    if (Title.empty()) {
        Title = platform::InputBox("Enter the name of the new Playlist:", "New Playlist", "");
    }
    if (Title.empty()) {
        return -1;
    }
    if (PlaylistExists(Title)) {
        platform::MsgBox("'" + Title + "' playlist already exists!", platform::MsgButtons::OK,
                         platform::MsgIcon::Information);
        return -1;
    }
    // The new playlist goes in the first slot past the count, and the array keeps one slot beyond
    // it. Example: with 5 playlists it lands in slot 5, the array grows to 7 slots and the count
    // becomes 6. INT32_MAX is refused because the count would overflow.
    const std::int32_t slot = nbrIPodPlaylists;
    if (slot < 0 || slot == INT32_MAX) {
        platform::Fail(platform::FailureKind::SubscriptOutOfRange);
    }
    playlistArray_.Resize(std::int64_t{slot} + 2);
    auto playlist = std::make_shared<clsPlaylist>();
    playlist->Title = Title;
    playlistArray_.Slot(slot) = std::move(playlist);
    nbrIPodPlaylists = slot + 1;
    updateRequired_ = true;
    return slot;
}

bool clsITunesDB::DeletePlaylist(std::int32_t playlistIndex) {
    if (playlistIndex < 0 || playlistIndex >= nbrIPodPlaylists) {
        platform::Fail(platform::FailureKind::SubscriptOutOfRange);
    }
    // Each later playlist moves down one slot over the deleted one. Example: deleting index 1 of 4
    // moves slots 2 and 3 to 1 and 2, then the count drops to 3 and the array to 4 slots.
    for (std::int32_t i = playlistIndex; i + 1 < nbrIPodPlaylists; ++i) {
        playlistArray_.Slot(i) = playlistArray_.At(i + 1);
    }
    nbrIPodPlaylists -= 1;
    playlistArray_.Resize(std::int64_t{nbrIPodPlaylists} + 1);
    updateRequired_ = true;
    return true;
}

bool clsITunesDB::RemoveSongsFromPlaylist(std::int32_t playlistIndex,
                                          const std::vector<std::int32_t>& songs) {
    const auto playlist = PlaylistForEdit(playlistIndex);
    // Every copy of each index is erased, and indices the playlist does not hold are passed over;
    // the totals are worked out again afterwards.
    for (const auto song : songs) {
        std::erase(playlist->songs, song);
    }
    playlist->totalFileSize = PlaylistTotalFileSize(playlistIndex);
    playlist->totalLength = PlaylistTotalLength(playlistIndex);
    updateRequired_ = true;
    return true;
}

bool clsITunesDB::SongInPlaylist(std::int32_t playlistIndex, std::int32_t song) const {
    const auto playlist = PlaylistForEdit(playlistIndex);
    return std::find(playlist->songs.begin(), playlist->songs.end(), song) != playlist->songs.end();
}

bool clsITunesDB::AddSongsToPlaylist(std::int32_t playlistIndex,
                                     const std::vector<std::int32_t>& songs) {
    const auto playlist = PlaylistForEdit(playlistIndex);
    // Every index must name a song slot before anything changes.
    for (const auto song : songs) {
        PeekSong(song);
    }
    // Each song is checked against the list as it grows, so an index given twice is added once, in
    // the order it was first given.
    for (const auto song : songs) {
        if (!SongInPlaylist(playlistIndex, song)) {
            playlist->songs.push_back(song);
        }
    }
    playlist->totalFileSize = PlaylistTotalFileSize(playlistIndex);
    playlist->totalLength = PlaylistTotalLength(playlistIndex);
    updateRequired_ = true;
    return true;
}

bool clsITunesDB::SongExists(const std::string& Title, const std::string& Artist,
                             const std::string& Album) {
    for (std::int32_t i = 0; i < nbrIPodSongs; ++i) {
        const auto song = GetSong(i);
        if (SameTextIgnoringCase(song->Title, Title) &&
            SameTextIgnoringCase(song->Artist, Artist) &&
            SameTextIgnoringCase(song->Album, Album)) {
            return true;
        }
    }
    return false;
}

} // namespace ipoddb
