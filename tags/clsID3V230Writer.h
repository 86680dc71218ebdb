#pragma once
// Puts an ID3v2.3 tag in the form of ID3V230TagLayout at the start of an MP3 file, in place of
// the tag it had, and takes such a tag off a file.
//
// Every non-empty property becomes one frame, in the order of the frame table (texts are UTF-8;
// a text with a character outside ISO-8859-1 is stored as UTF-16, every other one in the ANSI
// code page); every frame size is the plain 32-bit number. Given the file's old tag
// (SetStoredTag), the writer keeps that tag and changes only what the properties change.
// Planning the frames (PlanID3V230Tag) and writing them are separate steps, so a caller can
// put the planned tag into a rewrite of its own.
//
// Files are rewritten through a copy beside them (".mp3" appended for a write, ".new" for a
// removal) that replaces the file in one rename once it is complete and synced: on any
// failure the file stays as it was and the copy is gone. No call reports a failure.
#include "platform/fs/FileSystem.h"
#include "tags/ID3V230StoredTag.h"
#include "tags/ID3V230TagPlan.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

namespace tags {

class clsID3V230Writer {
public:
    void SetSubTitle(const std::string& strSubTitle) { Assign(TagField::SubTitle, strSubTitle); }
    const std::string& SubTitle() const { return Value(TagField::SubTitle); }
    // Also the language code of the comment when it has exactly 3 characters.
    void SetLanguage(const std::string& strLanguage) { Assign(TagField::Language, strLanguage); }
    const std::string& Language() const { return Value(TagField::Language); }
    // Paths of picture files, several joined by "|".
    void SetGraphic(const std::string& strGraphic) { Assign(TagField::Picture, strGraphic); }
    const std::string& Graphic() const { return Value(TagField::Picture); }
    // Picture type numbers (0 to 255) joined by "|" in step with Graphic.
    void SetGraphicType(const std::string& strGraphicType) { graphicType_ = strGraphicType; }
    const std::string& GraphicType() const { return graphicType_; }
    // Picture descriptions joined by "|" in step with Graphic.
    void SetGraphicTitle(const std::string& strGraphicTitle) { graphicTitle_ = strGraphicTitle; }
    const std::string& GraphicTitle() const { return graphicTitle_; }
    void SetLyrics(const std::string& strLyrics) { Assign(TagField::Lyrics, strLyrics); }
    const std::string& lyrics() const { return Value(TagField::Lyrics); }
    // Lines "[mm:ss]text" separated by CR LF.
    void SetSyncLyrics(const std::string& strSyncLyrics) {
        Assign(TagField::SyncLyrics, strSyncLyrics);
    }
    const std::string& syncLyrics() const { return Value(TagField::SyncLyrics); }
    void SetComposer(const std::string& strComposer) { Assign(TagField::Composer, strComposer); }
    const std::string& Composer() const { return Value(TagField::Composer); }
    void SetOriginalArtist(const std::string& strOriginalArtist) {
        Assign(TagField::OriginalArtist, strOriginalArtist);
    }
    const std::string& OriginalArtist() const { return Value(TagField::OriginalArtist); }
    void SetCopyright(const std::string& strCopyright) {
        Assign(TagField::Copyright, strCopyright);
    }
    const std::string& Copyright() const { return Value(TagField::Copyright); }
    // URLs, several joined by "|".
    void SetURL(const std::string& strURl) { Assign(TagField::URL, strURl); }
    const std::string& URL() const { return Value(TagField::URL); }
    void SetEncodedBy(const std::string& strEncodedBy) {
        Assign(TagField::EncodedBy, strEncodedBy);
    }
    const std::string& EncodedBy() const { return Value(TagField::EncodedBy); }
    void SetSongTitle(const std::string& strSongTitle) {
        Assign(TagField::SongTitle, strSongTitle);
    }
    const std::string& SongTitle() const { return Value(TagField::SongTitle); }
    void SetArtist(const std::string& strArtist) { Assign(TagField::Artist, strArtist); }
    const std::string& Artist() const { return Value(TagField::Artist); }
    void SetAlbum(const std::string& strAlbum) { Assign(TagField::Album, strAlbum); }
    const std::string& Album() const { return Value(TagField::Album); }
    void SetYear(const std::string& strYear) { Assign(TagField::Year, strYear); }
    const std::string& Year() const { return Value(TagField::Year); }
    void SetComment(const std::string& strComment) { Assign(TagField::Comment, strComment); }
    const std::string& Comment() const { return Value(TagField::Comment); }
    // Track number as text, for instance 5 or 5/12.
    void SetTrack(const std::string& strTrack) { Assign(TagField::Track, strTrack); }
    const std::string& Track() const { return Value(TagField::Track); }
    void SetGenre(const std::string& strGenre) { Assign(TagField::Genre, strGenre); }
    const std::string& Genre() const { return Value(TagField::Genre); }

    // Takes the ID3v2 tag (any version) off the start of the file.
    void RemoveID3V230Tag(const std::string& strFileName);
    // Puts the planned tag at the start of the file, in place of its old ID3v2 tag. With
    // nothing to write the old tag is only removed. Comment and lyrics are stored back with
    // their language prefix.
    void WriteID3V230Tag(const std::string& strFileName);
    // The number of a picture type name ("front cover" 3, any case); 0 for other names.
    std::uint8_t GetGraphicType(std::string strType) const;

    // The file's tag as the reader found it. The planned tag then is the old one with only
    // what the properties change: a property that was set and differs from the value read
    // replaces the frame that value came from, in its place (keeping a comment's language
    // and description, a track's total), or is added after the old frames when the tag had
    // none; every other frame stays as stored, byte for byte and in its order (a frame whose
    // size was stored synchsafe gets its plain size). Properties never set, and empty ones,
    // change nothing; the lyrics replace the tag's English lyrics without description in
    // place, or are added after its last lyrics frame (at the end when it has none), lyrics
    // of other languages or with a description kept; pictures are added. A damaged tag
    // (ID3V230StoredTag::damaged) is not written over.
    void SetStoredTag(ID3V230StoredTag stored) { stored_ = std::move(stored); }

    // The frames WriteID3V230Tag writes into file (open for reading). Stores Comment and
    // lyrics back prefixed, as a write does. Throws platform::Failure when the tag cannot be
    // built (a picture's type or description missing, a size beyond the tag's limit, a
    // stored tag read from another file) and after the message of an unusable time stamp.
    ID3V230TagPlan PlanID3V230Tag(platform::fs::File& file);

private:
    void Assign(TagField field, const std::string& value) {
        values_[FieldIndex(field)] = value;
        assigned_.set(FieldIndex(field));
    }
    const std::string& Value(TagField field) const { return values_[FieldIndex(field)]; }
    void PlanFromProperties(ID3V230TagPlan& plan, const std::string& comment,
                            const std::string& lyric) const;
    void PlanOverStoredTag(ID3V230TagPlan& plan, platform::fs::File& file,
                           const std::string& comment, const std::string& lyric) const;
    void PlanLyrics(std::vector<std::vector<PlannedFrame>>& slots, std::vector<PlannedFrame>& added,
                    platform::fs::File& file, const std::string& lyric) const;
    std::vector<PlannedFrame> FramesOf(TagField field, const std::string& value,
                                       const std::string& commentCode) const;

    std::array<std::string, kTagFieldCount> values_;
    std::bitset<kTagFieldCount> assigned_;
    std::string graphicType_;
    std::string graphicTitle_;
    ID3V230StoredTag stored_;
};

} // namespace tags
