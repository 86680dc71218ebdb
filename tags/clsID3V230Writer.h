#pragma once
// Puts an ID3v2.3 tag in the form of ID3V230TagLayout at the start of an MP3 file, in place of
// the tag it had, and takes such a tag off a file.
//
// Every non-empty property becomes one frame (texts are UTF-8 and are written as bytes of the
// ANSI code page). Raw frames handed over with SetRawFrames (typically the old tag's frames
// kept by clsID3V230Reader) follow the built frames unchanged.
//
// Files are rewritten through a copy beside them (".mp3" appended for a write, ".new" for a
// removal) that replaces the file in one rename once it is complete and synced: on any
// failure the file stays as it was and the copy is gone. No call reports a failure.
#include "tags/ID3V230RawFrame.h"

#include <cstdint>
#include <string>

namespace tags {

class clsID3V230Writer {
public:
    void SetSubTitle(const std::string& strSubTitle) { subTitle_ = strSubTitle; }
    const std::string& SubTitle() const { return subTitle_; }
    // Also the language code of the comment when it has exactly 3 characters.
    void SetLanguage(const std::string& strLanguage) { language_ = strLanguage; }
    const std::string& Language() const { return language_; }
    // Paths of picture files, several joined by "|".
    void SetGraphic(const std::string& strGraphic) { graphic_ = strGraphic; }
    const std::string& Graphic() const { return graphic_; }
    // Picture type numbers (0 to 255) joined by "|" in step with Graphic.
    void SetGraphicType(const std::string& strGraphicType) { graphicType_ = strGraphicType; }
    const std::string& GraphicType() const { return graphicType_; }
    // Picture descriptions joined by "|" in step with Graphic.
    void SetGraphicTitle(const std::string& strGraphicTitle) { graphicTitle_ = strGraphicTitle; }
    const std::string& GraphicTitle() const { return graphicTitle_; }
    void SetLyrics(const std::string& strLyrics) { lyrics_ = strLyrics; }
    const std::string& lyrics() const { return lyrics_; }
    // Lines "[mm:ss]text" separated by CR LF.
    void SetSyncLyrics(const std::string& strSyncLyrics) { syncLyrics_ = strSyncLyrics; }
    const std::string& syncLyrics() const { return syncLyrics_; }
    void SetComposer(const std::string& strComposer) { composer_ = strComposer; }
    const std::string& Composer() const { return composer_; }
    void SetOriginalArtist(const std::string& strOriginalArtist) {
        originalArtist_ = strOriginalArtist;
    }
    const std::string& OriginalArtist() const { return originalArtist_; }
    void SetCopyright(const std::string& strCopyright) { copyright_ = strCopyright; }
    const std::string& Copyright() const { return copyright_; }
    // URLs, several joined by "|".
    void SetURL(const std::string& strURl) { url_ = strURl; }
    const std::string& URL() const { return url_; }
    void SetEncodedBy(const std::string& strEncodedBy) { encodedBy_ = strEncodedBy; }
    const std::string& EncodedBy() const { return encodedBy_; }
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
    // Track number as text, for instance 5 or 5/12.
    void SetTrack(const std::string& strTrack) { track_ = strTrack; }
    const std::string& Track() const { return track_; }
    void SetGenre(const std::string& strGenre) { genre_ = strGenre; }
    const std::string& Genre() const { return genre_; }

    // Takes the ID3v2 tag (any version) off the start of the file.
    void RemoveID3V230Tag(const std::string& strFileName);
    // Puts a tag made of the properties (then the raw frames) at the start of the file, in
    // place of its old ID3v2 tag. With nothing to write the old tag is only removed.
    // Comment and lyrics are stored back with their language prefix.
    void WriteID3V230Tag(const std::string& strFileName);
    // The number of a picture type name ("front cover" 3, any case); 0 for other names.
    std::uint8_t GetGraphicType(std::string strType) const;

    // Frames written unchanged after the built ones, in order. Frames that cannot stand in a
    // tag (an id that is not four bytes or is four NUL bytes, or no data) are left out.
    void SetRawFrames(ID3V230RawFrames frames) { rawFrames_ = std::move(frames); }
    const ID3V230RawFrames& RawFrames() const { return rawFrames_; }

private:
    std::string subTitle_;
    std::string language_;
    std::string graphic_;
    std::string graphicType_;
    std::string graphicTitle_;
    std::string lyrics_;
    std::string syncLyrics_;
    std::string composer_;
    std::string originalArtist_;
    std::string copyright_;
    std::string url_;
    std::string encodedBy_;
    std::string songTitle_;
    std::string artist_;
    std::string album_;
    std::string year_;
    std::string comment_;
    std::string track_;
    std::string genre_;

    ID3V230RawFrames rawFrames_;
};

} // namespace tags
