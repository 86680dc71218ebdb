/*
 * Fills the reader's properties from an ID3v1.1 block. The path overload opens a SongFile that
 * lives only for the call and hands it to the SongFile overload. That overload takes the block
 * from the song's tail and checks the "TAG" mark. It then keeps the raw 128 bytes in storedBlock_
 * and, unless only presence is asked, decodes each field.
 */
#include "tags/clsID3V111Reader.h"

#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"
#include "tags/GenreNames.h"
#include "tags/SongFile.h"
#include "tags/clsID3V111TagRecord.h"

#include <exception>
#include <optional>

namespace tags {

clsID3V111Reader::clsID3V111Reader() : genreNames_(BuildGenreNames()) {}

bool clsID3V111Reader::FileExists(const std::string& path) {
    return platform::fs::FileExists(path);
}

std::string clsID3V111Reader::TrimAtNull(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

std::string clsID3V111Reader::GetGenreName(int index) const {
    // Any byte beyond the list, such as 255, gives an empty genre name.
    if (index < 0 || static_cast<std::size_t>(index) >= genreNames_.size()) {
        return {};
    }
    return genreNames_[static_cast<std::size_t>(index)];
}

void clsID3V111Reader::ClearFields() {
    songTitle_.clear();
    artist_.clear();
    album_.clear();
    year_.clear();
    comment_.clear();
    genre_.clear();
    track_ = 0;
}

void clsID3V111Reader::ReadID3V111Tag(const std::string& strFileName, bool bolDetermineTagPresent) {
    if (!FileExists(strFileName)) {
        return;
    }
    // The optional lets a failing open be caught while the song exists only inside this call.
    std::optional<SongFile> song;
    try {
        song.emplace(strFileName);
    } catch (const std::exception&) {
        tagPresent_ = false;
        return;
    }
    ReadID3V111Tag(*song, bolDetermineTagPresent);
}

void clsID3V111Reader::ReadID3V111Tag(SongFile& song, bool bolDetermineTagPresent) {
    std::string block;
    try {
        // A file shorter than 128 bytes, a short tail read or a failure clears only tagPresent_.
        // The properties and storedBlock_ keep their earlier values.
        if (song.Length() < static_cast<std::int64_t>(id3v111::kBlockLength)) {
            tagPresent_ = false;
            return;
        }
        block = song.Tail();
        if (block.size() != id3v111::kBlockLength) {
            tagPresent_ = false;
            return;
        }
    } catch (const std::exception&) {
        tagPresent_ = false;
        return;
    }

    // Fields and the stored block are cleared before the mark is checked, so a file without "TAG"
    // ends with empty properties.
    ClearFields();
    storedBlock_.clear();
    if (!id3v111::IsBlock(block)) {
        tagPresent_ = false;
        return;
    }
    storedBlock_ = block;
    if (bolDetermineTagPresent) {
        tagPresent_ = true;
        return;
    }
    // Each field is cut at its first NUL and decoded from ANSI. Blank padding stays: a title
    // "Song" plus 26 blanks reads as all 30 characters.
    const auto text = [&block](id3v111::Field f) {
        return platform::text::FromAnsi(TrimAtNull(block.substr(f.offset, f.length)));
    };
    songTitle_ = text(id3v111::kTitle);
    artist_ = text(id3v111::kArtist);
    album_ = text(id3v111::kAlbum);
    year_ = text(id3v111::kYear);
    comment_ = text(id3v111::kComment);
    // Both bytes are taken unsigned, so a genre byte FF is index 255, not -1.
    track_ = static_cast<std::uint8_t>(block[id3v111::kTrackOffset]);
    genre_ = GetGenreName(static_cast<std::uint8_t>(block[id3v111::kGenreOffset]));
    tagPresent_ = true;
}

} // namespace tags
