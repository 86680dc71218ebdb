#pragma once
// Reads the ID3v2.3 tag at the start of an MP3 file (in the form of ID3V230TagLayout) into
// properties, and copies an embedded picture into a file of its own.
//
// Texts are UTF-8: every byte of a frame text is taken as one character of the ANSI code
// page. A property "in list form" holds its entries joined by "|".
//
// Frame sizes: for the frames the frame table marks synchsafe (this program's older tags) a
// size field is read both ways where the two readings differ, and the reading after which a
// frame header, padding or the tag's end follows is taken (the synchsafe one when both or
// neither do); such a frame is marked to be written back with its plain size. Texts stored as
// UTF-16 (encoding byte 1) are decoded.
//
// The file is read within its bounds: no length stored in the tag makes the reader read
// outside the file or allocate more than the file holds. Bytes of a frame header beyond the
// end of the file read as zeros (so the frames end there); frame data beyond it fail the read.
#include "tags/ID3V230StoredTag.h"

#include <cstdint>
#include <string>

namespace tags {

class SongFile;

class clsID3V230Reader {
public:
    // Frames of other ids (only with bolAutoReadUnknown), list form: "\"ID\"=text".
    void SetUnknown(const std::string& value) { unknown_ = value; }
    const std::string& Unknown() const { return unknown_; }
    void SetSubTitle(const std::string& value) { subTitle_ = value; }
    const std::string& SubTitle() const { return subTitle_; }
    void SetLanguage(const std::string& value) { language_ = value; }
    const std::string& Language() const { return language_; }
    void SetCRCValue(double value) { crcValue_ = value; }
    double CRCValue() const { return crcValue_; }
    void SetCRC(bool value) { crc_ = value; }
    bool CRC() const { return crc_; }
    void SetExtendedHeader(bool value) { extendedHeader_ = value; }
    bool ExtendedHeader() const { return extendedHeader_; }
    void SetExperimentalTag(bool value) { experimentalTag_ = value; }
    bool ExperimentalTag() const { return experimentalTag_; }
    void SetGraphicTitle(const std::string& value) { graphicTitle_ = value; }
    const std::string& GraphicTitle() const { return graphicTitle_; }
    void SetGraphicSize(const std::string& value) { graphicSize_ = value; }
    const std::string& GraphicSize() const { return graphicSize_; }
    void SetGraphicStartPos(const std::string& value) { graphicStartPos_ = value; }
    const std::string& GraphicStartPos() const { return graphicStartPos_; }
    void SetGraphicExtended(const std::string& value) { graphicExtended_ = value; }
    const std::string& GraphicExtended() const { return graphicExtended_; }
    void SetSyncLyrics(const std::string& value) { syncLyrics_ = value; }
    const std::string& syncLyrics() const { return syncLyrics_; }
    void SetLyrics(const std::string& value) { lyrics_ = value; }
    // The English lyrics without a description (the last such frame) when the tag has them;
    // otherwise the last usable USLT frame's text.
    const std::string& lyrics() const { return lyrics_; }
    void SetComposer(const std::string& value) { composer_ = value; }
    const std::string& Composer() const { return composer_; }
    void SetOriginalArtist(const std::string& value) { originalArtist_ = value; }
    const std::string& OriginalArtist() const { return originalArtist_; }
    void SetCopyright(const std::string& value) { copyright_ = value; }
    const std::string& Copyright() const { return copyright_; }
    void SetURL(const std::string& value) { url_ = value; }
    const std::string& URL() const { return url_; }
    void SetEncodedBy(const std::string& value) { encodedBy_ = value; }
    const std::string& EncodedBy() const { return encodedBy_; }
    void SetTagPresent(bool value) { tagPresent_ = value; }
    bool TagPresent() const { return tagPresent_; }
    // The last read met a tag that cannot be rewritten without losing bytes: a header size
    // that is not synchsafe (a byte of 0x80 or more), an extended header reaching past the
    // tag, or bytes other than zeros between where the reader stopped taking frames (padding,
    // a frame of size 0, a frame it could not keep) and the tag's declared end. The zero-size
    // frame's own header does not count. Set whatever TagPresent says.
    bool TagDamaged() const { return stored_.damaged; }
    void SetSongTitle(const std::string& value) { songTitle_ = value; }
    const std::string& SongTitle() const { return songTitle_; }
    void SetArtist(const std::string& value) { artist_ = value; }
    const std::string& Artist() const { return artist_; }
    void SetAlbum(const std::string& value) { album_ = value; }
    const std::string& Album() const { return album_; }
    void SetYear(const std::string& value) { year_ = value; }
    const std::string& Year() const { return year_; }
    void SetComment(const std::string& value) { comment_ = value; }
    const std::string& Comment() const { return comment_; }
    void SetTrack(std::uint8_t value) { track_ = value; }
    std::uint8_t Track() const { return track_; }
    void SetTracks(std::uint8_t value) { tracks_ = value; }
    std::uint8_t Tracks() const { return tracks_; }
    void SetGenre(const std::string& value) { genre_ = value; }
    const std::string& Genre() const { return genre_; }

    // Reads the tag of the file at strFileName. bolDetermineTagPresent only asks whether the
    // file carries an ID3v2.3 tag; bolAutoReadUnknown collects frames of ids outside the
    // layout into Unknown instead of ending the frames at the first of them.
    void ReadID3V230Tag(const std::string& strFileName, bool bolAutoReadUnknown = false,
                        bool bolDetermineTagPresent = false);
    // The same, from the file open in song (which stays open).
    void ReadID3V230Tag(SongFile& song, bool bolAutoReadUnknown = false,
                        bool bolDetermineTagPresent = false);

    // Copies the picture of the APIC frame whose header lies at lngStartPosition (lngSize
    // bytes of data) into strFileName followed by a number and the picture's extension.
    // Returns that path, or "" on any failure; strGraphicInfo and strGraphicType receive the
    // description and the MIME subtype.
    std::string ExtractGraphic(const std::string& strFileName, std::int32_t lngStartPosition,
                               std::int32_t lngSize, std::string& strGraphicInfo,
                               std::string& strGraphicType);

    // The last read tag as stored: every frame that lies within the tag, in order, also those
    // the properties do not take (other ids, compressed or encrypted frames, frames after an
    // unknown id), with the values read and the frames they came from. After a failed read:
    // the frames before the failure.
    ID3V230StoredTag StoredTag() const;

private:
    void ClearFields();
    // Decodes a frame's data into its property; frameIndex is its place in the stored frames.
    void DecodeFrame(const std::string& id, const std::string& data, int frameIndex);
    // The text property of a field (nullptr for the track and pictures).
    const std::string* TextOf(TagField field) const;

    std::string unknown_;
    std::string subTitle_;
    std::string language_;
    double crcValue_ = 0;
    bool crc_ = false;
    bool extendedHeader_ = false;
    bool experimentalTag_ = false;
    std::string graphicTitle_;
    std::string graphicSize_;
    std::string graphicStartPos_;
    std::string graphicExtended_;
    std::string syncLyrics_;
    std::string lyrics_;
    std::string composer_;
    std::string originalArtist_;
    std::string copyright_;
    std::string url_;
    std::string encodedBy_;
    bool tagPresent_ = false;
    std::string songTitle_;
    std::string artist_;
    std::string album_;
    std::string year_;
    std::string comment_;
    std::uint8_t track_ = 0;
    std::uint8_t tracks_ = 0;
    std::string genre_;

    ID3V230StoredTag stored_;
    std::uint8_t pictureType_ = 0;   // the last APIC frame's type within one read
    bool englishLyricsRead_ = false; // within one read: lyrics_ holds English undescribed ones
};

} // namespace tags
