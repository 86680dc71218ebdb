#include "tags/clsID3V230Reader.h"

#include "platform/Failure.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/EventLoop.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"
#include "tags/FileRewrite.h"
#include "tags/ID3V230NumericText.h"
#include "tags/ID3V230Picture.h"
#include "tags/ID3V230SyncLyrics.h"
#include "tags/ID3V230TagLayout.h"

#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace tags {
namespace {

using Layout = ID3V230TagLayout;
using platform::text::FromAnsi;

constexpr int kSubscriptOutOfRange = 9;
constexpr int kOverflow = 6;
constexpr std::int64_t kHeaderLength = ID3V230TagLayout::kHeaderLength;
constexpr std::int64_t kFrameHeaderLength = ID3V230TagLayout::kFrameHeaderLength;
constexpr const char* kUnsynchronisedNotice = "This ID3 Tag is Unsyncronized.  This application is "
                                              "not equipped to read this kind of ID3 Tag.";

// The MP3 file, read only within its length.
class BoundedFile {
public:
    explicit BoundedFile(const std::string& path)
        : file_(path, platform::fs::File::Mode::Read), length_(file_.Length()) {}

    std::int64_t Length() const { return length_; }

    // count bytes at offset; those beyond the end of the file read as zeros.
    std::string ZeroFilled(std::int64_t offset, std::size_t count) {
        std::string bytes(count, '\0');
        if (offset < length_) {
            file_.Seek(offset);
            file_.Read(bytes.data(), count);
        }
        return bytes;
    }

    // Exactly count bytes at offset; a range beyond the end of the file is a failure, found
    // before anything is allocated.
    std::string Exact(std::int64_t offset, std::int64_t count) {
        if (offset < 0 || count < 0 || offset > length_ || count > length_ - offset) {
            throw platform::Failure("Input past end of file", platform::failures::kInputPastEnd);
        }
        std::string bytes(static_cast<std::size_t>(count), '\0');
        file_.ReadAt(offset, bytes.data(), bytes.size());
        return bytes;
    }

    void Close() { file_.Close(); }

private:
    platform::fs::File file_;
    std::int64_t length_;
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
    const std::string marked = platform::text::Replace(text, std::string_view("\0", 1), "{::}");
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto at = marked.find("{::}", start);
        pieces.push_back(marked.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) {
            return pieces;
        }
        start = at + 4;
    }
}

const std::string& Piece(const std::vector<std::string>& pieces, std::size_t i) {
    if (i >= pieces.size()) {
        throw platform::Failure("Subscript out of range", kSubscriptOutOfRange);
    }
    return pieces[i];
}

// A numeric text rounded into a byte; a number outside 0 to 255 fails the read.
bool ReadTrackNumber(std::string_view text, std::uint8_t& into) {
    const auto value = ReadNumericText(text);
    if (!value) {
        return false;
    }
    const auto rounded = RoundToByte(*value);
    if (!rounded) {
        throw platform::Failure("Overflow", kOverflow);
    }
    into = *rounded;
    return true;
}

bool IsNulId(std::string_view id) {
    return id == std::string_view("\0\0\0\0", 4);
}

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
    rawFrames_.clear();
    pictureType_ = 0;
}

void clsID3V230Reader::ReadID3V230Tag(const std::string& strFileName, bool bolAutoReadUnknown,
                                      bool bolDetermineTagPresent) {
    if (!platform::fs::FileExists(strFileName)) {
        return;
    }
    ClearFields();
    // Decoding stops at the first id outside the layout (unless those are collected); the
    // frames after it are still kept as raw frames, and the tag counts as read.
    bool decoding = true;
    try {
        BoundedFile file(strFileName);
        if (file.Length() < kHeaderLength) {
            tagPresent_ = false;
            return;
        }
        const auto header = Layout::ParseHeader(file.Exact(0, Layout::kHeaderLength));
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
        }

        for (;;) {
            platform::DoEvents();
            const auto frameHeader =
                Layout::ParseFrameHeader(file.ZeroFilled(position, Layout::kFrameHeaderLength));
            const std::string id(frameHeader.id.data(), 4);
            if (IsNulId(id)) {
                break;
            }
            const auto rule = Layout::SizeRuleOf(id);
            if (rule == FrameSizeRule::NotInLayout && decoding && !bolAutoReadUnknown) {
                decoding = false;
            }
            position += kFrameHeaderLength;
            const bool compressed = (frameHeader.flags[1] & 0x80) != 0;
            const bool encrypted = (frameHeader.flags[1] & 0x40) != 0;
            const std::int64_t size = rule == FrameSizeRule::Synchsafe
                                          ? Layout::DecodeSynchsafe(frameHeader.size)
                                          : BigEndianToNumber(frameHeader.size);
            if (decoding && id == "APIC") {
                AppendListEntry(graphicStartPos_, std::to_string(position - 10));
                AppendListEntry(graphicSize_, std::to_string(size));
            }
            if (!decoding &&
                (size == 0 || position + size > tagEnd || position + size > file.Length())) {
                // Past the decoded frames only whole frames within the tag are kept.
                break;
            }
            if (size == 0) {
                throw platform::Failure("Subscript out of range", kSubscriptOutOfRange);
            }
            auto data = file.Exact(position, size);
            position += size;
            if (decoding && !compressed && !encrypted) {
                DecodeFrame(id, data);
            }
            if (position <= tagEnd) {
                rawFrames_.push_back({id, frameHeader.flags, std::move(data)});
            }
            if (position >= tagSize) {
                break;
            }
        }
        tagPresent_ = true;
    } catch (const std::exception&) {
        // A failure while the frames were decoded fails the read; one while only raw frames
        // were being collected leaves the collection short.
        tagPresent_ = !decoding;
    }
}

void clsID3V230Reader::DecodeFrame(const std::string& id, const std::string& data) {
    if (data.empty()) {
        throw platform::Failure("Subscript out of range", kSubscriptOutOfRange);
    }
    const std::string_view text = std::string_view(data).substr(1);
    std::string* single = nullptr;
    if (id == "TIT2") {
        single = &songTitle_;
    } else if (id == "TPE1") {
        single = &artist_;
    } else if (id == "TALB") {
        single = &album_;
    } else if (id == "TYER") {
        single = &year_;
    } else if (id == "TCON") {
        single = &genre_;
    } else if (id == "TENC") {
        single = &encodedBy_;
    } else if (id == "TCOM") {
        single = &composer_;
    } else if (id == "TOPE") {
        single = &originalArtist_;
    } else if (id == "TCOP") {
        single = &copyright_;
    } else if (id == "TIT3") {
        single = &subTitle_;
    } else if (id == "TLAN") {
        single = &language_;
    }
    if (single != nullptr) {
        *single = FromAnsi(text);
    } else if (id == "COMM") {
        comment_ = FromAnsi(Piece(SplitAtNul(text), 1));
    } else if (id == "TRCK") {
        if (text.find('/') != std::string_view::npos) {
            const auto slash = text.find('/');
            const auto second = text.substr(slash + 1);
            ReadTrackNumber(text.substr(0, slash), track_);
            ReadTrackNumber(second.substr(0, second.find('/')), tracks_);
        } else {
            ReadTrackNumber(text, track_);
        }
    } else if (id == "WXXX") {
        const auto pieces = SplitAtNul(text);
        const auto& description = Piece(pieces, 0);
        const auto& url = Piece(pieces, 1);
        AppendListEntry(url_, FromAnsi(description.empty() ? url : description + "->" + url));
    } else if (id == "USLT") {
        const auto pieces = SplitAtNul(text);
        if (pieces.size() == 2) {
            lyrics_ = FromAnsi(pieces[1]);
        } else if (pieces.size() == 3) {
            lyrics_ = FromAnsi(pieces[1] + "\r\n" + pieces[2]);
        }
    } else if (id == "SYLT") {
        try {
            syncLyrics_ = ParseSyncLyrics(data);
        } catch (const platform::Failure& failure) {
            syncLyrics_.clear();
            platform::MsgBox(failure.Description());
        }
    } else if (id == "APIC") {
        GraphicHeader picture;
        ParseGraphicHeader(data, picture, pictureType_);
        AppendListEntry(graphicExtended_, GetGraphicTypeName(pictureType_));
        AppendListEntry(graphicTitle_, FromAnsi(picture.description));
    } else {
        std::string value(text);
        std::replace(value.begin(), value.end(), '\0', ' ');
        AppendListEntry(unknown_, FromAnsi("\"" + id + "\"=" + value));
    }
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
        ::unlink(platform::fs::Resolve(picPath).c_str());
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
