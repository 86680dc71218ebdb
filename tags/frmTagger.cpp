/*
 * Drives one hand-over of the tag form. loadit_Change empties the unused second set of boxes,
 * records the path's last four characters in extension and calls LoadID3Info. LoadID3Info opens
 * the song once, reads both tags, fills the V2 and V1 boxes and calls SaveID3V2Tag and
 * SaveID3V1Tag; while inHandOver_ is set, those two only park their results in pendingV2_ and
 * pendingV1_. WritePending then hands both to RewriteMP3Tags in one pass over the same SongFile
 * and turns the outcome into notStoredReason_. Afterwards the stored tags and all tag boxes are
 * emptied, so nothing of the file stays in the form between hand-overs.
 */
#include "tags/frmTagger.h"

#include "platform/App.h"
#include "platform/Failure.h"
#include "platform/forms/Dialogs.h"
#include "platform/fs/DriveWalk.h"
#include "platform/fs/FileReplacement.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"
#include "tags/MP3TagRewrite.h"
#include "tags/SongFile.h"
#include "tags/clsID3V111Reader.h"
#include "tags/clsID3V111Writer.h"
#include "tags/clsID3V230Reader.h"
#include "tags/clsID3V230Writer.h"

#include <exception>

namespace tags {
namespace {

using platform::text::RTrim;

// Only trailing blanks are dropped; leading blanks stay, so a value changes only when it ended in
// blanks.
void TrimBox(platform::TextBox& box) {
    box.SetText(RTrim(box.Text()));
}

// A whole number from 0 to 255 written in decimal digits.
std::optional<std::uint8_t> TrackByte(const std::string& text) {
    // The length limit runs before stoi, so no accepted text can overflow int; signs, blanks and
    // empty text fail the digit test. Examples: "07" gives 7, "255" gives 255, while "256" and
    // "1000" give nothing.
    if (text.empty() || text.size() > 3 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int value = std::stoi(text);
    return value <= 255 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(value))
                        : std::nullopt;
}

} // namespace

void HandOverBox::SetText(const std::string& text) {
    // An unchanged path is still a hand-over: Change is fired here directly, so handing the same
    // file over twice reads and writes it twice.
    if (text == Text()) {
        platform::Fire(Change);
        return;
    }
    TextBox::SetText(text);
}

frmTagger::frmTagger() : Form("frmTagger") {
    Layout();
    loadit.Change = [this] { loadit_Change(); };
    Command1.Click = [this] { Command1_Click(); };
}

frmTagger::~frmTagger() = default;

void frmTagger::Layout() {
    SetCaption("Form1");
    SetClientSize(9840, 7560);
    auto place = [](platform::Control& c, platform::Control* container, int left, int top,
                    int width, int height) {
        c.SetContainer(container);
        c.Move(left, top, width, height);
    };
    Frame1.SetCaption("ID3 V1");
    Frame1.Move(120, 120, 4680, 3120);
    Frame2.SetCaption("ID3 V2");
    Frame2.Move(4920, 120, 4800, 5400);
    struct Row {
        platform::Label* label;
        const char* caption;
        platform::TextBox* box;
    };
    const std::vector<Row> v1 = {{&Label1, "Artist", &artist1}, {&Label2, "Title", &title1},
                                 {&Label3, "Album", &album1},   {&Label4, "Track", &track1},
                                 {&Label5, "Year", &year1},     {&Label6, "Comment", &comment1},
                                 {&Label7, "Genre", &genre1}};
    const std::vector<Row> v2 = {{&Label8, "Artist", &artist2},
                                 {&Label9, "Title", &title2},
                                 {&Label10, "Album", &album2},
                                 {&Label11, "Track", &track2},
                                 {&Label12, "Year", &year2},
                                 {&Label13, "Comment", &comment2},
                                 {&Label14, "Genre", &genre2},
                                 {&Label15, "&Original Artist", &originalartist2},
                                 {&Label16, "&Subtitle", &subtitle2},
                                 {&Label17, "&Composer", &composer2},
                                 {&Label18, "&Copyright", &copyright2},
                                 {&Label19, "&Encoded By", &encoded2},
                                 {&Label20, "&Language", &language2}};
    // Both frames share one pass. Rows start 300 below the frame's top and step 390. Each box
    // starts at 1500 and leaves 120 at the right, so in Frame1 (width 4680) a box is 4680 - 1620 =
    // 3060 wide. Each label sits 30 lower than its box.
    for (const auto& [rows, frame] : {std::pair{&v1, &Frame1}, std::pair{&v2, &Frame2}}) {
        int top = 300;
        for (const auto& row : *rows) {
            row.label->SetCaption(row.caption);
            place(*row.label, frame, 120, top + 30, 1320, 255);
            place(*row.box, frame, 1500, top, frame->Geom().width - 1620, 315);
            top += 390;
        }
    }

    place(syncLyrics, nullptr, 120, 3360, 4680, 1560);
    syncLyrics.SetMultiLine(true);
    place(loadit, nullptr, 120, 5040, 3840, 315);
    place(extension, nullptr, 4080, 5040, 720, 315);
    Command1.SetCaption("Command1");
    place(Command1, nullptr, 120, 5520, 1215, 375);

    int index = 0;
    for (auto* box : SecondSetBoxes()) {
        // The second set is laid out seven to a row, 1380 apart, with 420 between rows: index 8
        // lands at left 1500, top 6420.
        place(*box, nullptr, 120 + (index % 7) * 1380, 6000 + (index / 7) * 420, 1260, 315);
        ++index;
    }
    place(cboGenre, nullptr, 120, 6900, 1800, 315);
    place(lstURL, nullptr, 2040, 6900, 2400, 480);
    copyversion1.SetCaption("copyversion1");
    place(copyversion1, nullptr, 4560, 6900, 1500, 375);
    copyversion2.SetCaption("copyversion2");
    place(copyversion2, nullptr, 6180, 6900, 1500, 375);
}

std::vector<platform::TextBox*> frmTagger::SecondSetBoxes() {
    return {&txtArtist,   &txtTitle,    &txtAlbum,      &txtYear,      &txtTrack,
            &txtComment,  &txtComposer, &txtOrigArtist, &txtCopyright, &txtEncoded,
            &txtSubTitle, &txtLanguage, &txtURL,        &txtLyrics};
}

std::vector<platform::TextBox*> frmTagger::V2Boxes() {
    // Same order as the values list in LoadID3Info (artist, album, title, track, ...); the two are
    // paired by index, so reordering one needs the other.
    return {&artist2,         &album2,    &title2,    &track2,     &year2,    &comment2, &genre2,
            &originalartist2, &subtitle2, &composer2, &copyright2, &encoded2, &language2};
}

std::vector<platform::TextBox*> frmTagger::V1Boxes() {
    // Paired by index with the V1 values list in LoadID3Info. Its order (artist, title, album)
    // differs from V2Boxes.
    return {&artist1, &title1, &album1, &track1, &year1, &comment1, &genre1};
}

void frmTagger::loadit_Change() {
    for (auto* box : SecondSetBoxes()) {
        box->SetText("");
    }
    // For a path ending in "song.mp3" this is ".mp3". SaveID3V2Tag compares it exactly, so ".MP3"
    // counts as not an MP3.
    extension.SetText(platform::text::CharRight(loadit.Text(), 4));
    LoadID3Info(loadit.Text());
}

void frmTagger::LoadID3Info(const std::string& strFile) {
    // While this is set, both Save methods park their results for WritePending instead of writing
    // by path.
    inHandOver_ = true;
    notStoredReason_.clear();
    // The file's place is found once, and the file read, and later copied, through one
    // descriptor: nothing below the drive is walked again for this song.
    std::unique_ptr<SongFile> song;
    std::string missing = "the file is missing";
    try {
        song = std::make_unique<SongFile>(platform::fs::OpenPlace(strFile));
    } catch (const platform::Failure& f) {
        // File-not-found and path-not-found keep the default wording. Any other Failure reports
        // its own description; any other exception leaves song null with the default wording.
        if (f.Number() != platform::failures::kFileNotFound &&
            f.Number() != platform::failures::kPathNotFound) {
            missing = f.Description(); // a link, a FIFO or device, a name that is no name
        }
    } catch (const std::exception&) {
    }
    clsID3V111Reader v1;
    clsID3V230Reader v2;
    if (song) {
        v1.ReadID3V111Tag(*song, false);
        v2.ReadID3V230Tag(*song, false, false);
    }
    if (!song) {
        notStoredReason_ = missing;
    } else if (v2.TagDamaged()) {
        // Rewriting would lose what the tag holds: the file is not written at all.
        notStoredReason_ = "the file's tag is damaged";
        // Cleared here because this return skips the reset at the end. No box was filled yet, so
        // none needs emptying.
        inHandOver_ = false;
        return;
    } else if (!v2.TagPresent()) {
        notStoredReason_ = "the file has no ID3v2.3 tag";
    }

    if (v2.TagPresent()) {
        // storedV2_ must be set before SaveID3V2Tag, which hands it to the writer so that frames
        // the form does not show are written back as stored.
        storedV2_ = v2.StoredTag();
        const std::vector<std::string> values = {
            v2.Artist(),   v2.Album(),    v2.SongTitle(), std::to_string(v2.Track()),
            v2.Year(),     v2.Comment(),  v2.Genre(),     v2.OriginalArtist(),
            v2.SubTitle(), v2.Composer(), v2.Copyright(), v2.EncodedBy(),
            v2.Language()};
        const auto boxes = V2Boxes();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            boxes[i]->SetText(values[i]);
        }
        SaveID3V2Tag(strFile);
    }
    if (v1.TagPresent()) {
        storedV1_ = v1.StoredBlock();
        const std::vector<std::string> values = {
            v1.Artist(), v1.SongTitle(), v1.Album(), std::to_string(v1.Track()),
            v1.Year(),   v1.Comment(),   v1.Genre()};
        const auto boxes = V1Boxes();
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            boxes[i]->SetText(values[i]);
        }
        // SaveID3V1Tag reads storedV1_, set just above, so that the block keeps what the form
        // leaves unchanged.
        SaveID3V1Tag(strFile);
    }
    // Runs even when a Save refused to park anything; with nothing pending, or no song,
    // WritePending returns at once.
    WritePending(song.get());
    inHandOver_ = false;
    // The stored tags and boxes are emptied so that the next hand-over starts with nothing of this
    // file.
    storedV2_ = {};
    storedV1_.clear();

    for (auto* box : V2Boxes()) {
        box->SetText("");
    }
    for (auto* box : V1Boxes()) {
        box->SetText("");
    }
}

void frmTagger::SaveID3V2Tag(const std::string& strFile) {
    auto writer = std::make_unique<clsID3V230Writer>();
    for (auto* box : V2Boxes()) {
        platform::TryStep([box] { TrimBox(*box); });
    }
    platform::RunSteps({
        [&] { writer->SetArtist(artist2.Text()); },
        [&] { writer->SetAlbum(album2.Text()); },
        [&] { writer->SetSongTitle(title2.Text()); },
        [&] { writer->SetTrack(track2.Text()); },
        [&] { writer->SetYear(year2.Text()); },
        [&] { writer->SetGenre(genre2.Text()); },
        [&] { writer->SetComment(comment2.Text()); },
        [&] { writer->SetLyrics(syncLyrics.Text()); },
    });
    // Tested against the extension box filled by loadit_Change, not against strFile. On refusal
    // the form is hidden and no writer is parked, so WritePending writes at most the ID3v1 block.
    if (extension.Text() != ".mp3") {
        notStoredReason_ = "the file is not an MP3 file";
        platform::MsgBox("The song " + title2.Text() + " by " + artist2.Text() +
                             " couldnt not be written to because it is not an MP3. If you wish "
                             "to download lyrics for this song, visit the settings section of "
                             "Orvane and select either Notes or Contacts. Message Code: 90afj93",
                         platform::MsgButtons::OK, platform::MsgIcon::Critical,
                         "Could not download lyrics.");
        Hide();
        return;
    }
    writer->SetStoredTag(storedV2_);
    // Outside a hand-over the writer writes by path at once.
    if (inHandOver_) {
        pendingV2_ = std::move(writer);
    } else {
        writer->WriteID3V230Tag(strFile);
    }
}

void frmTagger::SaveID3V1Tag(const std::string& strFile) {
    for (auto* box : V1Boxes()) {
        platform::TryStep([box] { TrimBox(*box); });
    }
    clsID3V111Writer writer;
    // A track that is not a whole number from 0 to 255 is stored as 0 through value_or.
    platform::RunSteps({
        [&] { writer.SetArtist(artist1.Text()); },
        [&] { writer.SetAlbum(album1.Text()); },
        [&] { writer.SetSongTitle(title1.Text()); },
        [&] { writer.SetTrack(TrackByte(track1.Text()).value_or(0)); },
        [&] { writer.SetYear(year1.Text()); },
        [&] { writer.SetGenre(writer.GetGenre(genre1.Text())); },
        [&] { writer.SetComment(comment1.Text()); },
    });
    // Tested on the path itself and case-sensitively; a path shorter than four characters cannot
    // end in ".mp3".
    if (strFile.size() < 4 || strFile.substr(strFile.size() - 4) != ".mp3") {
        return;
    }
    writer.SetStoredBlock(storedV1_);
    if (inHandOver_) {
        // The built block is kept as bytes, so WritePending can put it into the same copy as the
        // ID3v2 tag.
        pendingV1_ = writer.BuildBlock();
    } else {
        writer.WriteID3V111Tag(strFile);
    }
}

void frmTagger::WritePending(SongFile* song) {
    // Moving leaves pendingV2_ null, but pendingV1_ stays engaged with a moved-from string, hence
    // the reset. Both are empty afterwards, even when nothing is written.
    auto v2 = std::move(pendingV2_);
    auto v1 = std::move(pendingV1_);
    pendingV1_.reset();
    if ((!v2 && !v1) || song == nullptr) {
        return;
    }
    TagPlanner planTag;
    if (v2) {
        // v2 is captured by reference and lives until this method returns, after RewriteMP3Tags.
        // With no v2 writer, planTag stays empty.
        planTag = [&v2](platform::fs::File& file) { return v2->PlanID3V230Tag(file); };
    }
    const auto result = RewriteMP3Tags(*song, planTag, v1);
    // An outcome becomes a reason only when an ID3v2 tag was part of the rewrite; a rewrite of
    // only the v1 block keeps the reason set earlier.
    if (v2 && result.outcome == RewriteOutcome::FileChanged) {
        notStoredReason_ = "the file changed while it was being written";
        if (!result.kept.empty()) {
            notStoredReason_ += std::string(platform::fs::kKeptVersionNote) + result.kept;
        }
    } else if (v2 && result.outcome != RewriteOutcome::Written) {
        notStoredReason_ =
            result.failure.empty() ? "the file could not be rewritten" : result.failure;
    }
}

std::string frmTagger::GetFileNameFromPath(const std::string& strPath) const {
    // Splits on backslash only: "C:\m\a.mp3" gives "a.mp3", and a path without a backslash comes
    // back whole.
    const auto slash = strPath.rfind('\\');
    return slash == std::string::npos ? strPath : strPath.substr(slash + 1);
}

void frmTagger::ShowLyricsLength() {
    // The count is shown after one leading space.
    platform::MsgBox(" " + std::to_string(platform::text::CharCount(syncLyrics.Text())),
                     platform::MsgButtons::OK);
}

void frmTagger::Command1_Click() {
    // Replaces the whole list with one default entry: an empty path with deleteIt false.
    TempFileEntry.assign(1, TempFile{});
}

frmTagger& TaggerWindow() {
    return platform::FormInstance<frmTagger>::Get();
}

bool TaggerWindowLoaded() {
    return platform::FormInstance<frmTagger>::Exists();
}

} // namespace tags
