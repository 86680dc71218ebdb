#pragma once
// The iPod's music database: reads the iTunesDB on the iPod into song and playlist records,
// and offers an in-memory editing of the playlists read. Nothing here writes the file.
#include "ipoddb/ReaderRecords.h"
#include "ipoddb/SlotTable.h"
#include "ipoddb/clsPlaylist.h"
#include "ipoddb/clsSong.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ipoddb {

class DbFileReader;

class clsITunesDB {
public:
    // The song count that the file states (not the number of songs read).
    std::int32_t nbrIPodSongs = 0;
    // The playlist slots in use: the file's playlist count + 1 after a good read, 2 after a
    // damaged one, 0 before any read.
    std::int32_t nbrIPodPlaylists = 0;

    bool IsUpdateRequired() const { return updateRequired_; }
    bool IsUpdateAllowed() const { return updateAllowed_; }
    std::string GetUpdateDisallowedMessage() const;

    // The song of a slot; an empty slot first gets a new empty song, which stays there.
    // Slots run from 0 to nbrIPodSongs; any other index fails (subscript out of range).
    std::shared_ptr<clsSong> GetSong(std::int32_t index);
    // The playlist of a slot, or null for an empty slot (slot 1); an index outside the
    // table fails (subscript out of range).
    std::shared_ptr<clsPlaylist> GetPlaylist(std::int32_t index) const;

    // Reads the iPod's iTunesDB into the tables, showing its own messages: no iPod, an iPod
    // not set up (which ends the program), a damaged database. A file that is there but
    // cannot be read fails with a platform::Failure.
    void ParseDBFile();
    // False when the last ParseDBFile found no database on the iPod (and said so): nothing read.
    bool DatabaseFound() const { return databaseFound_; }

    // The lowest slot whose song has the ID; 0 when none has it.
    std::int32_t GetSongIndexByID(std::int32_t ID);

    // True when a playlist in slots 0 to nbrIPodPlaylists - 1 has the title, case ignored.
    bool PlaylistExists(const std::string& Title) const;
    // Adds an empty playlist and gives its slot, or -1 when nothing was added. An empty
    // title is asked for in an input box; the answer replaces Title.
    std::int32_t AddNewPlaylist(std::string& Title);
    // Removes a playlist; the ones after it move down a slot.
    bool DeletePlaylist(std::int32_t playlistIndex);
    // Removes every occurrence of each given song slot from a playlist.
    bool RemoveSongsFromPlaylist(std::int32_t playlistIndex,
                                 const std::vector<std::int32_t>& songs);
    bool SongInPlaylist(std::int32_t playlistIndex, std::int32_t song) const;
    // Appends each given song slot that the playlist does not hold yet.
    bool AddSongsToPlaylist(std::int32_t playlistIndex, const std::vector<std::int32_t>& songs);
    // True when a song has all three texts, letter case ignored.
    bool SongExists(const std::string& Title, const std::string& Artist, const std::string& Album);

    // Status notification; nothing raises it at present.
    std::function<void(const std::string& newStatus)> StatusChanged;

private:
    friend class ITunesDBProbe; // tests

    // Whether the iTunesDB on the iPod is still the file that was read.
    bool VerifyDBUnchanged();
    static void SortCollection(std::vector<std::int32_t>& values);

    std::int32_t PlaylistTotalLength(std::int32_t playlistIndex) const;
    std::int32_t PlaylistTotalFileSize(std::int32_t playlistIndex) const;

    // Reader steps; each reads at offset and advances it where it says.
    void ReadTables(DbFileReader& in);
    bool ParseSong(DbFileReader& in, std::int64_t& offset, std::int32_t slot);
    void ParsePlaylists(DbFileReader& in, std::int64_t& offset);
    SongHeaderRecord ReadMHITHeader(DbFileReader& in, std::int64_t& offset);
    ChunkString ReadMHOD(DbFileReader& in, std::int64_t& offset);
    // What ReadMHOD finds, checks and moves past, without reading the text.
    ChunkPlace LocateMHOD(DbFileReader& in, std::int64_t& offset);
    MhsdHeader ReadMHSDHeader(DbFileReader& in, std::int64_t offset);
    MhypHeader ReadMHYPHeader(DbFileReader& in, std::int64_t& offset);
    MhipHeader ReadMHIPHeader(DbFileReader& in, std::int64_t& offset);
    // The item's track ID; nullopt when the chunk is no playlist item.
    std::optional<std::int32_t> ReadPlaylistItem(DbFileReader& in, std::int64_t& offset);
    // The slot for a playlist item's track ID while the file is read.
    std::int32_t SlotOfTrack(std::int32_t trackId);

    // The song of a slot as it reads, without filling an empty slot (an empty slot reads
    // as an empty song); an index outside the table fails.
    const clsSong* PeekSong(std::int64_t index) const;
    std::shared_ptr<clsPlaylist> PlaylistForEdit(std::int32_t playlistIndex) const;

    bool databaseFound_ = false;
    SlotTable<clsSong> songArray_;
    SlotTable<clsPlaylist> playlistArray_;
    std::int32_t dbVersion_ = 0;
    std::int32_t dbFileLength_ = 0;
    std::int32_t songListEndPos_ = 0;
    bool updateAllowed_ = false;
    bool updateRequired_ = false;
    ReaderState reading_;
};

} // namespace ipoddb
