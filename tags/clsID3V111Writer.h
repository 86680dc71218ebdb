#pragma once
// Writes the ID3v1.1 block at the end of an MP3 file, in place of an old one, and takes a
// block off a file.
//
// A file that has a block is rewritten through a copy beside it (the path with ".mp3"
// appended): the copy gets the bytes before the old block and then the new block, and only
// then takes the file's name, so the file always ends with either its old block or the new
// one. A file without a block gets the new block appended. No failure leaves a call; a write
// that fails leaves the file as it was.
#include <cstdint>
#include <string>
#include <vector>

namespace tags {

class clsID3V111Writer {
public:
    clsID3V111Writer();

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
    // The genre index to write. A writer whose Genre was never set writes 255 (no genre).
    void SetGenre(std::uint8_t bytGenre) {
        genre_ = bytGenre;
        genreSet_ = true;
    }
    std::uint8_t Genre() const { return genre_; }

    // Takes the block off the end of the file (a file of the block alone is left as it is).
    void RemoveID3V111Tag(const std::string& strFileName);
    // Writes the block made of the properties at the end of the file, in place of an old one.
    void WriteID3V111Tag(const std::string& strFileName);
    // The index of a genre name, compared ignoring case; 255 when it is not in the list.
    std::uint8_t GetGenre(std::string strGenre) const;

    // The 128 bytes of the block made of the properties (texts in the ANSI code page, each
    // cut or padded with blanks to its field).
    std::string BuildBlock() const;

    // The block the file had (as clsID3V111Reader::StoredBlock gives it). BuildBlock then
    // keeps what the properties do not change: a text field whose value, read and stripped of
    // trailing blanks, equals the property keeps its bytes; a genre byte from 148 to 254 (no
    // name) stays when the genre is 255; the byte at offset 125 stays when it belongs to a
    // comment of 29 or 30 characters and the comment and track are unchanged.
    void SetStoredBlock(std::string block) { storedBlock_ = std::move(block); }

    const std::vector<std::string>& GenreNames() const { return genreNames_; }

private:
    static bool FileExists(const std::string& path);
    static bool ID3V111TagExists(const std::string& path);
    // A file of the block alone keeps it: taking it off needs at least one byte to keep.
    static bool HasBytesBeforeBlock(const std::string& path);
    // Rewrites the file without its block, followed by newBlock (may be empty).
    static bool RewriteWithoutBlock(const std::string& path, const std::string& newBlock);
    static bool AppendBlock(const std::string& path, const std::string& block);
    void KeepStoredBytes(std::string& block) const;

    std::string songTitle_;
    std::string artist_;
    std::string album_;
    std::string year_;
    std::string comment_;
    std::uint8_t track_ = 0;
    std::uint8_t genre_ = 0;
    bool genreSet_ = false;
    std::vector<std::string> genreNames_;
    std::string storedBlock_;
};

} // namespace tags
