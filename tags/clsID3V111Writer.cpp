/*
 * Builds the 128-byte ID3v1.1 block from the properties and puts it at a file's end.
 * WriteID3V111Tag first checks whether the file already has a block. A file with a block is
 * rewritten through FileRewrite: the bytes before the block, then the new one. A file without a
 * block gets the new one appended in place, cut back on failure. BuildBlock lays out fresh fields.
 * When a stored block was set, KeepStoredBytes copies back the old bytes of unchanged fields.
 */
#include "tags/clsID3V111Writer.h"

#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"
#include "tags/FileRewrite.h"
#include "tags/GenreNames.h"
#include "tags/clsID3V111TagRecord.h"

#include <exception>

namespace tags {
namespace {

constexpr auto kBlockLength = static_cast<std::int64_t>(id3v111::kBlockLength);

// text in the ANSI code page, left-aligned in its field: cut, or padded with blanks.
void PutText(std::string& block, id3v111::Field field, const std::string& text) {
    // The text is converted first and then cut or padded in bytes. A 35-byte title loses its last
    // 5 bytes; "Rock" becomes "Rock" and 26 blanks.
    auto bytes = platform::text::ToAnsi(text);
    bytes.resize(field.length, ' ');
    block.replace(field.offset, field.length, bytes);
}

} // namespace

clsID3V111Writer::clsID3V111Writer() : genreNames_(BuildGenreNames()) {}

bool clsID3V111Writer::FileExists(const std::string& path) {
    return platform::fs::FileExists(path);
}

// Reads the last 128 bytes directly; any failure counts as no block.
bool clsID3V111Writer::ID3V111TagExists(const std::string& path) {
    if (!FileExists(path)) {
        return false;
    }
    try {
        platform::fs::File file(path, platform::fs::File::Mode::Read);
        const auto length = file.Length();
        if (length < kBlockLength) {
            return false;
        }
        std::string block(id3v111::kBlockLength, '\0');
        file.ReadAt(length - kBlockLength, block.data(), block.size());
        file.Close();
        return id3v111::IsBlock(block);
    } catch (const std::exception&) {
        return false;
    }
}

std::string clsID3V111Writer::BuildBlock() const {
    // The block starts all zero, so only the "TAG" mark, the five texts and the three bytes below
    // need setting.
    std::string block(id3v111::kBlockLength, '\0');
    block.replace(0, id3v111::kTagId.size(), id3v111::kTagId);
    PutText(block, id3v111::kTitle, songTitle_);
    PutText(block, id3v111::kArtist, artist_);
    PutText(block, id3v111::kAlbum, album_);
    PutText(block, id3v111::kYear, year_);
    PutText(block, id3v111::kComment, comment_);
    block[id3v111::kZeroOffset] = '\0';
    block[id3v111::kTrackOffset] = static_cast<char>(track_);
    block[id3v111::kGenreOffset] = static_cast<char>(genre_);
    // An empty or unmarked stored block leaves the fresh bytes as they are.
    if (id3v111::IsBlock(storedBlock_)) {
        KeepStoredBytes(block);
    }
    return block;
}

void clsID3V111Writer::KeepStoredBytes(std::string& block) const {
    const auto& old = storedBlock_;
    const std::pair<id3v111::Field, const std::string*> texts[] = {{id3v111::kTitle, &songTitle_},
                                                                   {id3v111::kArtist, &artist_},
                                                                   {id3v111::kAlbum, &album_},
                                                                   {id3v111::kYear, &year_},
                                                                   {id3v111::kComment, &comment_}};
    for (const auto& [field, value] : texts) {
        // The old field is read as the reader reads it, then stripped of trailing blanks. A stored
        // "Song" plus 26 blanks equals the property "Song", so the old 30 bytes, including any
        // bytes after a NUL, are kept.
        const auto stored = old.substr(field.offset, field.length);
        const auto read = platform::text::FromAnsi(stored.substr(0, stored.find('\0')));
        if (platform::text::RTrim(read) == *value) {
            block.replace(field.offset, field.length, stored);
        }
    }
    const auto oldGenre = static_cast<std::uint8_t>(old[id3v111::kGenreOffset]);
    // A genre of 255 keeps an old byte beyond the named genres. An old named genre is replaced by
    // 255.
    if (genre_ == kNoGenre && oldGenre >= kGenreCount) {
        block[id3v111::kGenreOffset] = old[id3v111::kGenreOffset];
    }
    // A comment that runs into byte 125 (a 29- or 30-character comment) keeps it.
    const auto comment = id3v111::kComment;
    // A long comment means byte 125 is nonzero and the old comment field has no NUL. Byte 125 is
    // put back only when the comment bytes and track byte match the old ones. Otherwise it stays
    // zero, marking byte 126 as a track.
    const bool longComment =
        old[id3v111::kZeroOffset] != '\0' &&
        old.substr(comment.offset, comment.length).find('\0') == std::string::npos;
    if (longComment &&
        block.substr(comment.offset, comment.length) ==
            old.substr(comment.offset, comment.length) &&
        block[id3v111::kTrackOffset] == old[id3v111::kTrackOffset]) {
        block[id3v111::kZeroOffset] = old[id3v111::kZeroOffset];
    }
}

bool clsID3V111Writer::HasBytesBeforeBlock(const std::string& path) {
    try {
        // Only a length above 128 leaves bytes to keep. A failure to get the length counts as
        // none.
        return platform::fs::FileLength(path) > kBlockLength;
    } catch (const std::exception&) {
        return false;
    }
}

bool clsID3V111Writer::RewriteWithoutBlock(const std::string& path, const std::string& newBlock) {
    try {
        platform::fs::File source(path, platform::fs::File::Mode::Read);
        // A 5000-byte file keeps 4872 bytes, offsets 0 to 4871.
        const auto keep = source.Length() - kBlockLength;
        // A file of the block alone keeps it: at least one byte must remain.
        if (keep <= 0) {
            return false;
        }
        FileRewrite rewrite(path, ".mp3");
        rewrite.CopyRange(source, 0, keep);
        source.Close();
        rewrite.Write(newBlock);
        // Commit comes last, so a throw from CopyRange or Write returns false before the file's
        // name is touched.
        rewrite.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool clsID3V111Writer::AppendBlock(const std::string& path, const std::string& block) {
    if (!FileIsWritable(path)) {
        return false;
    }
    try {
        platform::fs::File file(path, platform::fs::File::Mode::ReadWrite);
        const auto oldLength = file.Length();
        try {
            // The block goes after the old end. Any failure after opening cuts the file back to
            // oldLength.
            file.Seek(oldLength);
            file.Write(block);
            file.Sync();
            file.Close();
            return true;
        } catch (const std::exception&) {
            // A block written only in part is taken off again.
            if (!file.IsOpen()) {
                // If the failure left the file closed, it is reopened so it can be cut back.
                file = platform::fs::File(path, platform::fs::File::Mode::ReadWrite);
            }
            file.Truncate(oldLength);
            file.Close();
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
}

void clsID3V111Writer::RemoveID3V111Tag(const std::string& strFileName) {
    if (!FileExists(strFileName) || !ID3V111TagExists(strFileName)) {
        return;
    }
    // An empty block only drops the last 128 bytes. A file of the block alone stays, since nothing
    // would be kept.
    RewriteWithoutBlock(strFileName, {});
}

void clsID3V111Writer::WriteID3V111Tag(const std::string& strFileName) {
    if (!FileExists(strFileName)) {
        return;
    }
    const bool replacing = ID3V111TagExists(strFileName);
    // A file holding only a block is not written at all.
    if (replacing && !HasBytesBeforeBlock(strFileName)) {
        return; // the old block cannot be taken off, so nothing is written
    }
    // Without SetGenre, genre 255 is written. genreSet_ is reset so the genre still counts as
    // never set.
    if (!genreSet_) {
        SetGenre(kNoGenre);
        genreSet_ = false;
    }
    const auto block = BuildBlock();
    if (replacing) {
        // The new block goes onto the copy, so the file ends with one block or the other.
        RewriteWithoutBlock(strFileName, block);
    } else {
        AppendBlock(strFileName, block);
    }
}

std::uint8_t clsID3V111Writer::GetGenre(std::string strGenre) const {
    // Names are compared in ASCII lower case. The first match wins, so a duplicate name gives the
    // lower index; no match gives kNoGenre.
    const auto wanted = platform::text::ToLowerAscii(strGenre);
    for (std::size_t i = 0; i < genreNames_.size(); ++i) {
        if (platform::text::ToLowerAscii(genreNames_[i]) == wanted) {
            return static_cast<std::uint8_t>(i);
        }
    }
    return kNoGenre;
}

} // namespace tags
