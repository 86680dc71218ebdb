#pragma once
// The tag form: puts a lyric into the tag of one MP3 file. The main window's MP3 batch puts the
// lyric into syncLyrics, shows the form and puts the file's full path into loadit; that
// assignment reads the file's ID3v1.1 block and ID3v2.3 tag into the boxes, writes both back
// (the ID3v2.3 tag with the lyric) and empties the boxes again before it returns.
//
// Nothing of a stored tag is lost: the tag written is the old one with only what the form
// changes (the lyric, and values whose trailing blanks it trims), every other frame as it
// was stored and in its place; the ID3v1.1 block keeps what the form does not change. Both
// tags are written in one copy of the file, synced once and renamed over it. The file is
// read and copied through one descriptor; when its name no longer names that file as it was
// read (another program replaced or changed it meanwhile), nothing is written. A file whose
// ID3v2.3 tag is damaged (clsID3V230Reader::TagDamaged) is not written at all.
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/ItemLists.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panels.h"
#include "platform/forms/TextBox.h"
#include "tags/ID3V230StoredTag.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tags {

class clsID3V230Writer;
class SongFile;

// The path box: every assignment is a hand-over, also of the path handed over before.
class HandOverBox : public platform::TextBox {
public:
    using TextBox::TextBox;
    void SetText(const std::string& text);
};

class frmTagger : public platform::Form {
public:
    frmTagger();
    ~frmTagger() override;

    platform::Frame Frame1{*this, "Frame1"}; // "ID3 V1"
    platform::Label Label1{*this, "Label1"};
    platform::TextBox artist1{*this, "artist1"};
    platform::Label Label2{*this, "Label2"};
    platform::TextBox title1{*this, "title1"};
    platform::Label Label3{*this, "Label3"};
    platform::TextBox album1{*this, "album1"};
    platform::Label Label4{*this, "Label4"};
    platform::TextBox track1{*this, "track1"};
    platform::Label Label5{*this, "Label5"};
    platform::TextBox year1{*this, "year1"};
    platform::Label Label6{*this, "Label6"};
    platform::TextBox comment1{*this, "comment1"};
    platform::Label Label7{*this, "Label7"};
    platform::TextBox genre1{*this, "genre1"};

    platform::Frame Frame2{*this, "Frame2"}; // "ID3 V2"
    platform::Label Label8{*this, "Label8"};
    platform::TextBox artist2{*this, "artist2"};
    platform::Label Label9{*this, "Label9"};
    platform::TextBox title2{*this, "title2"};
    platform::Label Label10{*this, "Label10"};
    platform::TextBox album2{*this, "album2"};
    platform::Label Label11{*this, "Label11"};
    platform::TextBox track2{*this, "track2"};
    platform::Label Label12{*this, "Label12"};
    platform::TextBox year2{*this, "year2"};
    platform::Label Label13{*this, "Label13"};
    platform::TextBox comment2{*this, "comment2"};
    platform::Label Label14{*this, "Label14"};
    platform::TextBox genre2{*this, "genre2"};
    platform::Label Label15{*this, "Label15"};
    platform::TextBox originalartist2{*this, "originalartist2"};
    platform::Label Label16{*this, "Label16"};
    platform::TextBox subtitle2{*this, "subtitle2"};
    platform::Label Label17{*this, "Label17"};
    platform::TextBox composer2{*this, "composer2"};
    platform::Label Label18{*this, "Label18"};
    platform::TextBox copyright2{*this, "copyright2"};
    platform::Label Label19{*this, "Label19"};
    platform::TextBox encoded2{*this, "encoded2"};
    platform::Label Label20{*this, "Label20"};
    platform::TextBox language2{*this, "language2"};

    // The hand-over.
    platform::TextBox syncLyrics{*this, "syncLyrics"};
    HandOverBox loadit{*this, "loadit"};
    platform::TextBox extension{*this, "extension"};
    platform::CommandButton Command1{*this, "Command1"};

    // The second set, which nothing fills or reads.
    platform::TextBox txtArtist{*this, "txtArtist"};
    platform::TextBox txtTitle{*this, "txtTitle"};
    platform::TextBox txtAlbum{*this, "txtAlbum"};
    platform::TextBox txtYear{*this, "txtYear"};
    platform::TextBox txtTrack{*this, "txtTrack"};
    platform::TextBox txtComment{*this, "txtComment"};
    platform::TextBox txtComposer{*this, "txtComposer"};
    platform::TextBox txtOrigArtist{*this, "txtOrigArtist"};
    platform::TextBox txtCopyright{*this, "txtCopyright"};
    platform::TextBox txtEncoded{*this, "txtEncoded"};
    platform::TextBox txtSubTitle{*this, "txtSubTitle"};
    platform::TextBox txtLanguage{*this, "txtLanguage"};
    platform::TextBox txtURL{*this, "txtURL"};
    platform::TextBox txtLyrics{*this, "txtLyrics"};
    platform::ComboBox cboGenre{*this, "cboGenre"};
    platform::ListBox lstURL{*this, "lstURL"};
    platform::CommandButton copyversion1{*this, "copyversion1"};
    platform::CommandButton copyversion2{*this, "copyversion2"};

    // The form's list of temporary files, which nothing uses.
    struct TempFile {
        std::string path;
        bool deleteIt = false;
    };
    std::vector<TempFile> TempFileEntry;

    void loadit_Change();
    void LoadID3Info(const std::string& strFile);
    void SaveID3V2Tag(const std::string& strFile);
    void SaveID3V1Tag(const std::string& strFile);
    std::string GetFileNameFromPath(const std::string& strPath) const;
    void ShowLyricsLength();
    void Command1_Click();

    // Why the last hand-over stored no lyric, in a few words ("" when it stored one): for the
    // batch's status line.
    const std::string& LyricNotStoredReason() const { return notStoredReason_; }

private:
    void Layout();
    std::vector<platform::TextBox*> SecondSetBoxes();
    std::vector<platform::TextBox*> V2Boxes();
    std::vector<platform::TextBox*> V1Boxes();
    void WritePending(SongFile* song);

    // What one hand-over read and is about to write.
    bool inHandOver_ = false;
    ID3V230StoredTag storedV2_;
    std::string storedV1_;
    std::unique_ptr<clsID3V230Writer> pendingV2_;
    std::optional<std::string> pendingV1_;
    std::string notStoredReason_;
};

// The window's one global instance, loaded on first touch.
frmTagger& TaggerWindow();
bool TaggerWindowLoaded();

} // namespace tags
