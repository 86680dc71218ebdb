#include "tags/clsID3V230Writer.h"

#include "platform/Failure.h"
#include "platform/forms/Dialogs.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"
#include "tags/FileRewrite.h"
#include "tags/ID3V230NumericText.h"
#include "tags/ID3V230SyncLyrics.h"
#include "tags/ID3V230TagLayout.h"

#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace tags {
namespace {

using Layout = ID3V230TagLayout;
using platform::text::ToAnsi;

constexpr int kOverflow = 6;
constexpr int kTypeMismatch = 13;
constexpr int kSubscriptOutOfRange = 9;

// One frame of the new tag: its bytes, then (for a picture) the picture file's bytes.
struct PlannedFrame {
    std::string bytes;
    std::string picturePath;
    std::int64_t pictureLength = 0;
    std::uint64_t Size() const { return bytes.size() + static_cast<std::uint64_t>(pictureLength); }
};

std::vector<std::string> SplitAtBar(const std::string& s) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto at = s.find('|', start);
        parts.push_back(s.substr(start, at == std::string::npos ? at : at - start));
        if (at == std::string::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// "jpg" when the text after the path's last dot (the whole path without a dot) is jpg or jpeg
// in any case; otherwise empty.
std::string GetGraphicExtension(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto ext =
        platform::text::ToLowerAscii(dot == std::string::npos ? path : path.substr(dot + 1));
    return ext == "jpg" || ext == "jpeg" ? "jpg" : "";
}

const std::string& Part(const std::vector<std::string>& parts, std::size_t i) {
    if (i >= parts.size()) {
        throw platform::Failure("Subscript out of range", kSubscriptOutOfRange);
    }
    return parts[i];
}

void CheckSynchsafe(std::uint64_t size) {
    if (size > Layout::kMaxSynchsafe) {
        throw platform::Failure("Overflow", kOverflow);
    }
}

// Where the audio of the file begins (after its old ID3v2 tag); empty when the old tag's size
// claims more than the file holds, so that nothing of the file can be lost.
std::optional<std::int64_t> AudioStart(platform::fs::File& file) {
    std::string first(Layout::kHeaderLength, '\0');
    first.resize(file.Read(first.data(), first.size()));
    const auto extent = Layout::TagExtent(first);
    if (!extent || *extent > file.Length()) {
        return std::nullopt;
    }
    return extent;
}

} // namespace

std::uint8_t clsID3V230Writer::GetGraphicType(std::string strType) const {
    return Layout::PictureTypeNumber(platform::text::ToLowerAscii(strType));
}

void clsID3V230Writer::RemoveID3V230Tag(const std::string& strFileName) {
    if (!platform::fs::FileExists(strFileName)) {
        return;
    }
    try {
        platform::fs::File source(strFileName, platform::fs::File::Mode::Read);
        const auto start = AudioStart(source);
        if (!start || *start == 0) {
            return;
        }
        FileRewrite rewrite(strFileName, ".new");
        rewrite.CopyRange(source, *start, source.Length() - *start);
        source.Close();
        rewrite.Commit();
    } catch (const std::exception&) {
        // The file stays as it was; the copy is gone.
    }
}

void clsID3V230Writer::WriteID3V230Tag(const std::string& strFileName) {
    if (!platform::fs::FileExists(strFileName)) {
        return;
    }
    if (!comment_.empty()) {
        const std::string code =
            platform::text::CharCount(language_) == 3 ? language_ : std::string("eng");
        comment_ = code + std::string(1, '\0') + comment_;
    }
    if (!lyrics_.empty()) {
        lyrics_ = std::string("eng") + std::string(1, '\0') + lyrics_;
    }
    try {
        std::vector<PlannedFrame> frames;
        auto text = [&](const char* id, const std::string& value) {
            if (!value.empty()) {
                const auto bytes = ToAnsi(value);
                CheckSynchsafe(bytes.size() + 1);
                frames.push_back({Layout::TextFrame(id, bytes), {}, 0});
            }
        };
        text("TIT2", songTitle_);
        text("TPE1", artist_);
        text("TALB", album_);
        text("TYER", year_);
        text("TRCK", track_);
        text("TCON", genre_);
        text("COMM", comment_);
        text("TCOM", composer_);
        text("TOPE", originalArtist_);
        text("TLAN", language_);
        text("TIT3", subTitle_);
        text("TCOP", copyright_);
        text("TENC", encodedBy_);
        if (!url_.empty()) {
            for (const auto& url : SplitAtBar(url_)) {
                const auto bytes = ToAnsi(url);
                CheckSynchsafe(bytes.size() + 2);
                frames.push_back({Layout::WxxxFrame(bytes), {}, 0});
            }
        }
        if (!lyrics_.empty()) {
            frames.push_back({Layout::TextFrame("USLT", ToAnsi(lyrics_)), {}, 0});
        }
        if (!syncLyrics_.empty()) {
            const auto lines = ToAnsi(syncLyrics_);
            const auto parsed = SyncLyricsEntries(lines);
            if (parsed && GetSyncLyricsSize(lines) > 0) {
                std::string entries;
                for (const auto& entry : *parsed) {
                    if (entry.milliseconds > std::numeric_limits<std::int32_t>::max()) {
                        platform::MsgBox("Overflow");
                        return;
                    }
                    entries += Layout::SyltEntry(entry.text,
                                                 static_cast<std::uint32_t>(entry.milliseconds));
                }
                frames.push_back({Layout::SyltFrame(entries), {}, 0});
            }
        }
        if (!graphic_.empty()) {
            const bool several = graphic_.find('|') != std::string::npos;
            const auto paths = several ? SplitAtBar(graphic_) : std::vector{graphic_};
            const auto types = several ? SplitAtBar(graphicType_) : std::vector{graphicType_};
            const auto titles = several ? SplitAtBar(graphicTitle_) : std::vector{graphicTitle_};
            for (std::size_t i = 0; i < paths.size(); ++i) {
                if (!platform::fs::FileExists(paths[i])) {
                    continue;
                }
                const auto number = ReadNumericText(Part(types, i));
                const auto type = number ? RoundToByte(*number) : std::nullopt;
                if (!type) {
                    throw platform::Failure("Type mismatch", kTypeMismatch);
                }
                const auto description = ToAnsi(Part(titles, i));
                const auto length = platform::fs::FileLength(paths[i]);
                const auto extension = GetGraphicExtension(paths[i]);
                const auto size = Layout::ApicFrameSize(extension.size(), description.size(),
                                                        static_cast<std::uint64_t>(length));
                CheckSynchsafe(size);
                frames.push_back({Layout::ApicFrameHead(extension, *type, description,
                                                        static_cast<std::uint32_t>(length)),
                                  paths[i], length});
            }
        }
        for (const auto& raw : rawFrames_) {
            if (raw.id.size() != 4 || raw.id == std::string(4, '\0') || raw.data.empty()) {
                continue;
            }
            CheckSynchsafe(raw.data.size());
            frames.push_back({Layout::FrameHeaderBytes(
                                  raw.id, static_cast<std::uint32_t>(raw.data.size()), raw.flags) +
                                  raw.data,
                              {},
                              0});
        }

        std::uint64_t tagSize = 0;
        for (const auto& frame : frames) {
            tagSize += frame.Size();
        }
        if (tagSize == 0) {
            RemoveID3V230Tag(strFileName);
            return;
        }
        CheckSynchsafe(tagSize);

        platform::fs::File source(strFileName, platform::fs::File::Mode::Read);
        const auto start = AudioStart(source);
        if (!start) {
            return;
        }
        FileRewrite rewrite(strFileName, ".mp3");
        rewrite.Write(Layout::TagHeaderBytes(static_cast<std::uint32_t>(tagSize)));
        for (const auto& frame : frames) {
            rewrite.Write(frame.bytes);
            if (!frame.picturePath.empty()) {
                platform::fs::File picture(frame.picturePath, platform::fs::File::Mode::Read);
                rewrite.CopyRange(picture, 0, frame.pictureLength);
                picture.Close();
            }
        }
        rewrite.CopyRange(source, *start, source.Length() - *start);
        source.Close();
        rewrite.Commit();
    } catch (const std::exception&) {
        // The file stays as it was; the copy is gone.
    }
}

} // namespace tags
