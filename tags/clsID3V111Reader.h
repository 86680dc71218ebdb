#pragma once
// Reads the ID3v1.1 block, the last 128 bytes of an MP3 file, into properties.
//
// Given a path, the file is opened only inside ReadID3V111Tag and closed before it returns;
// given a SongFile, the block is read from that open file. No failure leaves the call: a read
// that fails reports that the file has no block.
#include <cstdint>
#include <string>
#include <vector>

namespace tags {

class SongFile;

class clsID3V111Reader {
public:
    clsID3V111Reader();

    void SetTagPresent(bool bolTagPresent) { tagPresent_ = bolTagPresent; }
    bool TagPresent() const { return tagPresent_; }
    void SetSongTitle(const std::string& strSongTitle) { songTitle_ = strSongTitle; }
    const std::string& SongTitle() const { return songTitle_; }
    void SetArtist(const std::string& strArtist) { artist_ = strArtist; }
    const std::string& Artist() const { return artist_; }
    void SetAlbum(const std::string& strAlbum) { album_ = strAlbum; }
    const std::string& Album() const { return album_; }
    void SetYear(const std::string& strYear) { year_ = strYear; }
    const std::string& Year() const { return year_; }
    void SetComment(const std::string& strComment) { comment_ = strComment; }
    const std::string& Comment() const { return comment_; }
    void SetTrack(std::uint8_t bytTrack) { track_ = bytTrack; }
    std::uint8_t Track() const { return track_; }
    // The name of the block's genre byte; empty when the byte names no genre.
    void SetGenre(const std::string& strGenre) { genre_ = strGenre; }
    const std::string& Genre() const { return genre_; }

    // Reads the block of the file at strFileName. With bolDetermineTagPresent only
    // TagPresent is found out; the texts stay empty. A path to no file changes nothing.
    void ReadID3V111Tag(const std::string& strFileName, bool bolDetermineTagPresent = false);
    // The same, from the file open in song.
    void ReadID3V111Tag(SongFile& song, bool bolDetermineTagPresent = false);

    const std::vector<std::string>& GenreNames() const { return genreNames_; }

    // The 128 bytes of the block the last read found; empty when it found none.
    const std::string& StoredBlock() const { return storedBlock_; }

private:
    static bool FileExists(const std::string& path);
    static std::string TrimAtNull(const std::string& text);
    std::string GetGenreName(int index) const;
    void ClearFields();

    bool tagPresent_ = false;
    std::string songTitle_;
    std::string artist_;
    std::string album_;
    std::string year_;
    std::string comment_;
    std::uint8_t track_ = 0;
    std::string genre_;
    std::vector<std::string> genreNames_;
    std::string storedBlock_;
};

} // namespace tags
