#include "tags/clsID3V230Reader.h"

#include "platform/Failure.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/EventLoop.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"
#include "tags/FileRewrite.h"
#include "tags/ID3V230NumericText.h"
#include "tags/ID3V230Picture.h"
#include "tags/ID3V230SyncLyrics.h"
#include "tags/ID3V230TagLayout.h"
#include "tags/ID3V230TextEncoding.h"
#include "tags/SongFile.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

namespace tags {
namespace {

using Layout = ID3V230TagLayout;
using platform::text::FromAnsi;

constexpr std::int64_t kHeaderLength = ID3V230TagLayout::kHeaderLength;
constexpr std::int64_t kFrameHeaderLength = ID3V230TagLayout::kFrameHeaderLength;
constexpr std::int64_t kPictureHeadLength = 65536;
constexpr std::int64_t kZeroScanBlock = 65536;
constexpr const char* kUnsynchronisedNotice = "This ID3 Tag is Unsyncronized.  This application is "
                                              "not equipped to read this kind of ID3 Tag.";

// The MP3 file, read only within its length (the length it had when opened): a SongFile of
// its own, or the one the caller opened.
class BoundedFile {
public:
    explicit BoundedFile(const std::string& path)
        : owned_(std::make_unique<SongFile>(path)), song_(*owned_) {}
    explicit BoundedFile(SongFile& song) : song_(song) {}

    std::int64_t Length() const { return song_.Length(); }

    // count bytes at offset; those beyond the end of the file read as zeros.
    std::string ZeroFilled(std::int64_t offset, std::size_t count) {
        std::string bytes(count, '\0');
        song_.ReadAt(offset, bytes.data(), count);
        return bytes;
    }

    // True when a byte other than zero lies in [from, to); bytes beyond the end of the file
    // are not looked at.
    bool NonZeroIn(std::int64_t from, std::int64_t to) {
        to = std::min(to, Length());
        std::string block;
        while (from < to) {
            block.resize(static_cast<std::size_t>(std::min(to - from, kZeroScanBlock)));
            if (song_.ReadAt(from, block.data(), block.size()) != block.size()) {
                platform::Fail(platform::FailureKind::InputPastEnd);
            }
            if (block.find_first_not_of('\0') != std::string::npos) {
                return true;
            }
            from += static_cast<std::int64_t>(block.size());
        }
        return false;
    }

    // A range beyond the end of the file is a failure.
    void CheckRange(std::int64_t offset, std::int64_t count) const {
        if (offset < 0 || count < 0 || offset > Length() || count > Length() - offset) {
            platform::Fail(platform::FailureKind::InputPastEnd);
        }
    }

    // Exactly count bytes at offset; a range beyond the end of the file is a failure, found
    // before anything is allocated.
    std::string Exact(std::int64_t offset, std::int64_t count) {
        CheckRange(offset, count);
        std::string bytes(static_cast<std::size_t>(count), '\0');
        if (song_.ReadAt(offset, bytes.data(), bytes.size()) != bytes.size()) {
            platform::Fail(platform::FailureKind::InputPastEnd);
        }
        return bytes;
    }

    // The data of a frame that is decoded: of a picture only its leading fields when they
    // lie within its first kPictureHeadLength bytes, so a large picture is not held in memory.
    std::string DataToDecode(const std::string& id, std::int64_t offset, std::int64_t count) {
        CheckRange(offset, count);
        if (id == "APIC" && count > kPictureHeadLength) {
            auto head = Exact(offset, kPictureHeadLength);
            GraphicHeader fields;
            std::uint8_t type = 0;
            if (ParseGraphicHeader(head, fields, type)) {
                return head;
            }
        }
        return Exact(offset, count);
    }

    // Closes the file when it is this object's own; a caller's file stays open.
    void Close() {
        if (owned_) {
            owned_->Close();
        }
    }

private:
    std::unique_ptr<SongFile> owned_;
    SongFile& song_;
};

std::array<std::uint8_t, 4> FourBytes(std::string_view s, std::size_t at) {
    return {static_cast<std::uint8_t>(s[at]), static_cast<std::uint8_t>(s[at + 1]),
            static_cast<std::uint8_t>(s[at + 2]), static_cast<std::uint8_t>(s[at + 3])};
}

// The plain rule as the reader takes it: a value that does not fit a signed 32-bit number
// gives 0 (and so a failing frame size).
std::uint32_t BigEndianToNumber(const std::array<std::uint8_t, 4>& b) {
    return b[0] >= 0x80 ? 0 : Layout::DecodePlain(b);
}

void AppendListEntry(std::string& list, const std::string& entry) {
    list = list.empty() ? entry : list + "|" + entry;
}

// Every NUL becomes "{::}", then the text is split at every "{::}".
std::vector<std::string> SplitAtNul(std::string_view text) {
    return platform::text::Split(platform::text::Replace(text, std::string_view("\0", 1), "{::}"),
                                 "{::}");
}

// A numeric text rounded into a byte; a number outside 0 to 255 fails the read.
bool ReadTrackNumber(std::string_view text, std::uint8_t& into) {
    const auto value = ReadNumericText(text);
    if (!value) {
        return false;
    }
    const auto rounded = RoundToByte(*value);
    if (!rounded) {
        platform::Fail(platform::FailureKind::Overflow);
    }
    into = *rounded;
    return true;
}

bool IsNulId(std::string_view id) {
    return id == std::string_view("\0\0\0\0", 4);
}

// Four capitals or digits.
bool IsFrameId(std::string_view id) {
    return id.size() == 4 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// How deep the frames after a size reading are followed to judge it.
constexpr int kFramesFollowedDepth = 4;

// Where the frames of a tag stand: judges the readings of a frame's size field.
class FrameChain {
public:
    FrameChain(BoundedFile& file, std::int64_t tagSize)
        : file_(file), tagSize_(tagSize), tagEnd_(tagSize + kHeaderLength) {}

    // The size of the frame whose id and size field end at dataStart. synchsafeTaken: the
    // synchsafe reading was taken and differs from the plain one.
    std::int64_t Resolve(const std::string& id, const std::array<std::uint8_t, 4>& field,
                         std::int64_t dataStart, bool& synchsafeTaken) {
        synchsafeTaken = false;
        const std::int64_t plain = BigEndianToNumber(field);
        if (Layout::SizeRuleOf(id) != FrameSizeRule::Synchsafe) {
            return plain;
        }
        const std::int64_t synchsafe = Layout::DecodeSynchsafe(field);
        if (synchsafe == Layout::DecodePlain(field)) {
            return synchsafe;
        }
        if (plain == 0 || FramesFollow(dataStart + synchsafe, kFramesFollowedDepth) ||
            !FramesFollow(dataStart + plain, kFramesFollowedDepth)) {
            synchsafeTaken = true;
            return synchsafe;
        }
        return plain;
    }

private:
    // True when a frame header (followed, depth frames deep, by more), padding or the end of
    // the tag stands at position.
    bool FramesFollow(std::int64_t position, int depth) {
        if (position > file_.Length()) {
            return false;
        }
        if (position >= tagSize_) {
            return position <= tagEnd_;
        }
        const auto header = file_.ZeroFilled(position, Layout::kFrameHeaderLength);
        const std::string id = header.substr(0, 4);
        if (IsNulId(id)) {
            // Padding: a whole frame header's room of zeros.
            return header == std::string(Layout::kFrameHeaderLength, '\0');
        }
        if (!IsFrameId(id)) {
            return false;
        }
        if (depth == 0) {
            return true;
        }
        const auto field = FourBytes(header, 4);
        const std::int64_t dataStart = position + kFrameHeaderLength;
        const std::int64_t plain = BigEndianToNumber(field);
        if (plain > 0 && FramesFollow(dataStart + plain, depth - 1)) {
            return true;
        }
        const std::int64_t synchsafe = Layout::DecodeSynchsafe(field);
        return Layout::SizeRuleOf(id) == FrameSizeRule::Synchsafe && synchsafe != plain &&
               synchsafe > 0 && FramesFollow(dataStart + synchsafe, depth - 1);
    }

    BoundedFile& file_;
    std::int64_t tagSize_;
    std::int64_t tagEnd_;
};

} // namespace

void clsID3V230Reader::ClearFields() {
    for (auto* text :
         {&unknown_, &subTitle_, &language_, &graphicTitle_, &graphicSize_, &graphicStartPos_,
          &graphicExtended_, &lyrics_, &composer_, &originalArtist_, &copyright_, &url_,
          &encodedBy_, &songTitle_, &artist_, &album_, &year_, &comment_, &genre_}) {
        text->clear();
    }
    track_ = 0;
    tracks_ = 0;
    stored_ = {};
    pictureType_ = 0;
    englishLyricsRead_ = false;
}

void clsID3V230Reader::ReadID3V230Tag(const std::string& strFileName, bool bolAutoReadUnknown,
                                      bool bolDetermineTagPresent) {
    if (!platform::fs::FileExists(strFileName)) {
        return;
    }
    std::unique_ptr<SongFile> song;
    try {
        song = std::make_unique<SongFile>(strFileName);
    } catch (const std::exception&) {
        ClearFields();
        tagPresent_ = false;
        return;
    }
    ReadID3V230Tag(*song, bolAutoReadUnknown, bolDetermineTagPresent);
}

void clsID3V230Reader::ReadID3V230Tag(SongFile& song, bool bolAutoReadUnknown,
                                      bool bolDetermineTagPresent) {
    ClearFields();
    // Decoding stops at the first id outside the layout (unless those are collected); the
    // frames after it are still kept as raw frames, and the tag counts as read.
    bool decoding = true;
    try {
        BoundedFile file(song);
        if (file.Length() < kHeaderLength) {
            tagPresent_ = false;
            return;
        }
        const auto headerBytes = file.Exact(0, Layout::kHeaderLength);
        const auto header = Layout::ParseHeader(headerBytes);
        if (std::string_view(header.identifier.data(), 3) != "ID3" || header.majorVersion != 3) {
            tagPresent_ = false;
            return;
        }
        if (bolDetermineTagPresent) {
            tagPresent_ = true;
            return;
        }
        const std::int64_t tagSize = Layout::DecodeSynchsafe(header.size);
        const std::int64_t tagEnd = tagSize + kHeaderLength;
        std::int64_t position = kHeaderLength;
        stored_.tagHeader = headerBytes;
        stored_.fileLength = file.Length();
        // Size bytes with bit 7 set: the tag's end is unknown.
        stored_.damaged = std::any_of(header.size.begin(), header.size.end(),
                                      [](std::uint8_t b) { return b >= 0x80; });
        FrameChain chain(file, tagSize);
        if ((header.flags & 0x80) != 0) {
            file.Close();
            platform::MsgBox(kUnsynchronisedNotice, platform::MsgButtons::OK,
                             platform::MsgIcon::Information);
            tagPresent_ = false;
            return;
        }
        experimentalTag_ = (header.flags & 0x20) != 0;
        extendedHeader_ = (header.flags & 0x40) != 0;
        if (extendedHeader_) {
            const auto extended = file.ZeroFilled(position, 10);
            const std::int64_t extendedSize = Layout::DecodeSynchsafe(FourBytes(extended, 0));
            if (extendedSize == 10) {
                crc_ = true;
                crcValue_ =
                    Layout::DecodeSynchsafe(FourBytes(file.ZeroFilled(position + 10, 4), 0));
            }
            position = kHeaderLength + 4 + extendedSize;
            if (position > tagEnd) {
                stored_.damaged = true;
            }
        }

        // The end of the frames kept so far: what lies from there to the tag's end is lost
        // when the tag is rewritten, so it must be zeros (padding). restFrom is where that
        // check starts when the frames end.
        std::int64_t keptEnd = position;
        std::int64_t restFrom = position;
        auto judgeRest = [&](std::int64_t from) {
            if (from < tagEnd && file.NonZeroIn(from, tagEnd)) {
                stored_.damaged = true;
            }
        };
        for (;;) {
            platform::DoEvents();
            const auto headerOfFrame = file.ZeroFilled(position, Layout::kFrameHeaderLength);
            const auto frameHeader = Layout::ParseFrameHeader(headerOfFrame);
            const std::string id(frameHeader.id.data(), 4);
            if (IsNulId(id)) {
                restFrom = keptEnd;
                break;
            }
            const auto rule = Layout::SizeRuleOf(id);
            if (rule == FrameSizeRule::NotInLayout && decoding && !bolAutoReadUnknown) {
                decoding = false;
            }
            position += kFrameHeaderLength;
            const bool compressed = (frameHeader.flags[1] & 0x80) != 0;
            const bool encrypted = (frameHeader.flags[1] & 0x40) != 0;
            bool synchsafeSize = false;
            const std::int64_t size = chain.Resolve(id, frameHeader.size, position, synchsafeSize);
            if (decoding && id == "APIC") {
                AppendListEntry(graphicStartPos_, std::to_string(position - 10));
                AppendListEntry(graphicSize_, std::to_string(size));
            }
            // A frame of size 0 stops the frames; only what follows its header must be zeros.
            restFrom = size == 0 ? position : keptEnd;
            if (!decoding &&
                (size == 0 || position + size > tagEnd || position + size > file.Length())) {
                // Past the decoded frames only whole frames within the tag are kept.
                break;
            }
            if (size == 0) {
                judgeRest(restFrom);
                platform::Fail(platform::FailureKind::SubscriptOutOfRange);
            }
            const bool decode = decoding && !compressed && !encrypted;
            const auto data = decode ? file.DataToDecode(id, position, size)
                                     : (file.CheckRange(position, size), std::string());
            const bool within = position + size <= tagEnd;
            if (within) {
                stored_.frames.push_back({headerOfFrame, position, size, synchsafeSize});
                keptEnd = position + size;
            }
            position += size;
            if (decode) {
                DecodeFrame(id, data, within ? static_cast<int>(stored_.frames.size()) - 1 : -1);
            }
            if (position >= tagSize) {
                restFrom = keptEnd;
                break;
            }
        }
        judgeRest(restFrom);
        tagPresent_ = true;
    } catch (const std::exception&) {
        // A failure while the frames were decoded fails the read; one while only raw frames
        // were being collected leaves the collection short, and the tag damaged.
        tagPresent_ = !decoding;
        if (tagPresent_) {
            stored_.damaged = true;
        }
    }
}

const std::string* clsID3V230Reader::TextOf(TagField field) const {
    switch (field) {
    case TagField::SongTitle:
        return &songTitle_;
    case TagField::Artist:
        return &artist_;
    case TagField::Album:
        return &album_;
    case TagField::Year:
        return &year_;
    case TagField::Genre:
        return &genre_;
    case TagField::EncodedBy:
        return &encodedBy_;
    case TagField::Composer:
        return &composer_;
    case TagField::OriginalArtist:
        return &originalArtist_;
    case TagField::Copyright:
        return &copyright_;
    case TagField::SubTitle:
        return &subTitle_;
    case TagField::Language:
        return &language_;
    case TagField::Comment:
        return &comment_;
    case TagField::URL:
        return &url_;
    case TagField::Lyrics:
        return &lyrics_;
    case TagField::SyncLyrics:
        return &syncLyrics_;
    default:
        return nullptr;
    }
}

void clsID3V230Reader::DecodeFrame(const std::string& id, const std::string& data, int frameIndex) {
    if (data.empty()) {
        platform::Fail(platform::FailureKind::SubscriptOutOfRange);
    }
    const auto encoding = static_cast<std::uint8_t>(data[0]);
    const bool utf16 = encoding == kEncodingUtf16;
    const std::string_view text = std::string_view(data).substr(1);
    const auto* kind = FindFrameKind(id);
    if (kind == nullptr) {
        std::string value(text);
        std::replace(value.begin(), value.end(), '\0', ' ');
        AppendListEntry(unknown_, FromAnsi("\"" + id + "\"=" + value));
        return;
    }
    bool taken = true;
    switch (kind->field) {
    case TagField::Comment:
        if (utf16) {
            // Language, description, NUL, text.
            const auto parts =
                text.size() < 3 ? std::nullopt : SplitAtFirstNul(encoding, text.substr(3));
            if (!parts) {
                platform::Fail(platform::FailureKind::SubscriptOutOfRange);
            }
            comment_ = DecodeFrameText(encoding, parts->second);
        } else {
            comment_ = FromAnsi(platform::text::PieceAt(SplitAtNul(text), 1));
        }
        break;
    case TagField::Track: {
        const std::string digits = utf16 ? DecodeFrameText(encoding, text) : std::string(text);
        const std::string_view t = digits;
        const auto slash = t.find('/');
        if (slash != std::string_view::npos) {
            const auto second = t.substr(slash + 1);
            taken = ReadTrackNumber(t.substr(0, slash), track_);
            ReadTrackNumber(second.substr(0, second.find('/')), tracks_);
        } else {
            taken = ReadTrackNumber(t, track_);
        }
        break;
    }
    case TagField::URL:
        if (utf16) {
            const auto parts = SplitAtFirstNul(encoding, text);
            if (!parts) {
                platform::Fail(platform::FailureKind::SubscriptOutOfRange);
            }
            const auto description = DecodeFrameText(encoding, parts->first);
            const auto url = FromAnsi(parts->second);
            AppendListEntry(url_, description.empty() ? url : description + "->" + url);
        } else {
            const auto pieces = SplitAtNul(text);
            const auto& description = platform::text::PieceAt(pieces, 0);
            const auto& url = platform::text::PieceAt(pieces, 1);
            AppendListEntry(url_, FromAnsi(description.empty() ? url : description + "->" + url));
        }
        break;
    case TagField::Lyrics: {
        // English lyrics without a description win over lyrics of any other key.
        std::optional<std::string> lyric;
        bool english = false;
        if (utf16) {
            const auto parts =
                text.size() < 3 ? std::nullopt : SplitAtFirstNul(encoding, text.substr(3));
            if (parts) {
                lyric = DecodeFrameText(encoding, parts->second);
                english =
                    text.substr(0, 3) == "eng" && DecodeFrameText(encoding, parts->first).empty();
            }
        } else {
            const auto pieces = SplitAtNul(text);
            if (pieces.size() == 2) {
                lyric = FromAnsi(pieces[1]);
            } else if (pieces.size() == 3) {
                lyric = FromAnsi(pieces[1] + "\r\n" + pieces[2]);
            }
            english = text.substr(0, 4) == std::string_view("eng\0", 4);
        }
        taken = lyric && (english || !englishLyricsRead_);
        if (taken) {
            lyrics_ = *lyric;
            englishLyricsRead_ = english;
        }
        break;
    }
    case TagField::SyncLyrics:
        try {
            syncLyrics_ = ParseSyncLyrics(data);
        } catch (const platform::Failure& failure) {
            syncLyrics_.clear();
            platform::MsgBox(failure.Description());
        }
        break;
    case TagField::Picture: {
        GraphicHeader picture;
        ParseGraphicHeader(data, picture, pictureType_);
        AppendListEntry(graphicExtended_, GetGraphicTypeName(pictureType_));
        AppendListEntry(graphicTitle_, FromAnsi(picture.description));
        break;
    }
    default:
        *const_cast<std::string*>(TextOf(kind->field)) = DecodeFrameText(encoding, text);
        break;
    }
    if (taken) {
        stored_.source[FieldIndex(kind->field)] = frameIndex;
    }
}

ID3V230StoredTag clsID3V230Reader::StoredTag() const {
    auto stored = stored_;
    for (const auto& kind : kFrameTable) {
        if (const auto* value = TextOf(kind.field)) {
            stored.values[FieldIndex(kind.field)] = *value;
        }
    }
    stored.values[FieldIndex(TagField::Track)] = std::to_string(track_);
    stored.values[FieldIndex(TagField::Picture)] = graphicExtended_;
    return stored;
}

std::string clsID3V230Reader::ExtractGraphic(const std::string& strFileName,
                                             std::int32_t lngStartPosition, std::int32_t lngSize,
                                             std::string& strGraphicInfo,
                                             std::string& strGraphicType) {
    if (!platform::fs::FileExists(strFileName)) {
        return "";
    }
    try {
        BoundedFile mp3(strFileName);
        const std::int64_t start = std::int64_t{lngStartPosition} + 10;
        const std::int64_t size = lngSize;
        if (lngStartPosition < 0 || size <= 0 || start + size > mp3.Length()) {
            return "";
        }
        // A stale entry of the picture file's name is replaced, never written through (it
        // could be a link to another file).
        const std::string picPath = strFileName + ".pic";
        try {
            platform::fs::DeleteFile(picPath); // through its folder, as every step below a drive
        } catch (const platform::Failure&) {
            // none there
        }
        platform::fs::File pic(picPath, platform::fs::File::Mode::CreateEmpty);
        GraphicHeader header;
        std::uint8_t pictureType = 0;
        std::int64_t done = 0;
        while (done < size) {
            const auto block = std::min(size - done, kRewriteBlockSize);
            const auto bytes = mp3.Exact(start + done, block);
            if (done == 0 && ParseGraphicHeader(bytes, header, pictureType)) {
                pic.Write(std::string_view(bytes).substr(header.pictureOffset));
            } else {
                pic.Write(bytes);
            }
            done += block;
            platform::DoEvents();
        }
        mp3.Close();
        pic.Close();
        const std::string extension =
            header.mimeSubtype == "jpeg" ? ".jpg" : "." + SafeFileExtension(header.mimeSubtype);
        std::string target;
        for (std::uint64_t n = 0;; ++n) {
            target = strFileName + std::to_string(n) + extension;
            std::error_code ec;
            if (!std::filesystem::exists(
                    std::filesystem::symlink_status(platform::fs::Resolve(target), ec))) {
                break;
            }
        }
        platform::fs::RenameFile(picPath, target);
        strGraphicType = FromAnsi(header.mimeSubtype);
        strGraphicInfo = FromAnsi(header.description);
        return target;
    } catch (const std::exception&) {
        return "";
    }
}

} // namespace tags
