/*
 * Builds an ID3v2.3 tag plan from the writer's properties and rewrites an MP3 file with that tag
 * in front of its audio, or strips the old tag off. PlanID3V230Tag chooses between two paths. With
 * no stored tag, PlanFromProperties emits every non-empty field in frame-table order. Otherwise
 * PlanOverStoredTag and PlanLyrics edit a slot list that mirrors the stored frames. Both read the
 * shared state values_, assigned_, stored_ and the picture strings. WriteID3V230Tag plans first,
 * needs the opened file to still match stored_, and then copies the tag followed by the bytes
 * after the old tag into a FileRewrite that is committed last.
 */
#include "tags/clsID3V230Writer.h"

#include "platform/Failure.h"
#include "platform/forms/Dialogs.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"
#include "tags/FileRewrite.h"
#include "tags/ID3V230FrameContent.h"
#include "tags/ID3V230NumericText.h"
#include "tags/ID3V230SyncLyrics.h"
#include "tags/ID3V230TagLayout.h"
#include "tags/ID3V230TextEncoding.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace tags {
namespace {

using Layout = ID3V230TagLayout;
using platform::text::PieceAt;
using platform::text::Split;
using platform::text::ToAnsi;

// How much of a stored lyrics frame is read to learn its language and description.
constexpr std::int64_t kLyricsHeadLength = 64;

// "jpg" when the text after the path's last dot (the whole path without a dot) is jpg or jpeg
// in any case; otherwise empty.
std::string GetGraphicExtension(const std::string& path) {
    // rfind takes the last dot, so "a.b.JPEG" gives "JPEG", which lowers to "jpeg" and returns
    // "jpg".
    const auto dot = path.rfind('.');
    const auto ext =
        platform::text::ToLowerAscii(dot == std::string::npos ? path : path.substr(dot + 1));
    return ext == "jpg" || ext == "jpeg" ? "jpg" : "";
}

// Where the audio of the file begins (after its old ID3v2 tag); empty when the old tag's size
// claims more than the file holds, so that nothing of the file can be lost.
std::optional<std::int64_t> AudioStart(platform::fs::File& file) {
    // Reads up to one header's length and shrinks to what was actually read, so a file shorter
    // than a header hands TagExtent a short string.
    std::string first(Layout::kHeaderLength, '\0');
    file.Seek(0);
    first.resize(file.Read(first.data(), first.size()));
    const auto extent = Layout::TagExtent(first);
    // An extent equal to the file length is accepted and means the file has no audio after the
    // tag.
    if (!extent || *extent > file.Length()) {
        return std::nullopt;
    }
    return extent;
}

std::string DataOf(platform::fs::File& file, const ID3V230StoredFrame& frame,
                   std::int64_t atMost = std::numeric_limits<std::int64_t>::max()) {
    // atMost caps the read, so a 5000-byte lyrics frame read with kLyricsHeadLength loads only 64
    // bytes; the default reads the whole data.
    std::string data(static_cast<std::size_t>(std::min(frame.dataLength, atMost)), '\0');
    file.ReadAt(frame.dataOffset, data.data(), data.size());
    return data;
}

// The language (three bytes as stored) and the description of a stored comment or lyrics
// frame's data; empty when the data cannot be taken apart.
std::optional<std::pair<std::string, std::string>> LanguageAndDescription(std::string_view data) {
    // Four bytes are needed: the encoding byte plus three language bytes.
    if (data.size() < 4) {
        return std::nullopt;
    }
    const auto encoding = static_cast<std::uint8_t>(data[0]);
    // The description runs from offset 4 to the first NUL in that encoding; parts->first is the
    // description.
    const auto parts = SplitAtFirstNul(encoding, data.substr(4));
    if (!parts) {
        return std::nullopt;
    }
    return std::pair{std::string(data.substr(1, 3)), DecodeFrameText(encoding, parts->first)};
}

// The kept frame holds its header bytes and points at the stored data by offset and length instead
// of holding the data itself.
PlannedFrame KeptFrame(const ID3V230StoredFrame& frame) {
    PlannedFrame kept;
    kept.bytes = frame.KeptHeader();
    kept.keptOffset = frame.dataOffset;
    kept.keptLength = frame.dataLength;
    return kept;
}

} // namespace

// The name is taken by value and lowered, so "Front Cover" and "front cover" give the same number.
std::uint8_t clsID3V230Writer::GetGraphicType(std::string strType) const {
    return Layout::PictureTypeNumber(platform::text::ToLowerAscii(strType));
}

std::vector<PlannedFrame> clsID3V230Writer::FramesOf(TagField field, const std::string& value,
                                                     const std::string& commentCode) const {
    std::vector<PlannedFrame> frames;
    // Empty values yield no frames, so in the from-scratch path a blank property leaves its frame
    // out.
    if (value.empty()) {
        return frames;
    }
    const auto id = KindOf(field).id;
    switch (field) {
    case TagField::Comment:
        frames.push_back(BuiltFrame(id, CommFrameData(ToAnsi(commentCode), "", value)));
        break;
    case TagField::URL:
        // Each "|"-separated link becomes its own frame, so "a|b" gives two frames.
        for (const auto& url : Split(value, "|")) {
            frames.push_back(BuiltFrame(id, WxxxFrameData(url)));
        }
        break;
    case TagField::Lyrics:
        frames.push_back(BuiltFrame(id, UsltFrameData(value)));
        break;
    case TagField::SyncLyrics: {
        // Sync lyrics are converted to ANSI before parsing; a frame is built only when parsing
        // succeeds and the computed size is positive.
        const auto lines = ToAnsi(value);
        const auto parsed = SyncLyricsEntries(lines);
        if (parsed && GetSyncLyricsSize(lines) > 0) {
            std::string entries;
            for (const auto& entry : *parsed) {
                // Time stamps must fit a signed 32-bit value; a larger one shows a message and
                // then fails.
                if (entry.milliseconds > std::numeric_limits<std::int32_t>::max()) {
                    platform::MsgBox("Overflow");
                    platform::Fail(platform::FailureKind::Overflow);
                }
                entries += SyltEntry(entry.text, static_cast<std::uint32_t>(entry.milliseconds));
            }
            frames.push_back(BuiltFrame(id, SyltFrameData(entries)));
        }
        break;
    }
    case TagField::Picture: {
        // Without a "|" in the paths, the type and title strings are used whole even if they
        // contain "|".
        const bool several = value.find('|') != std::string::npos;
        const auto paths = several ? Split(value, "|") : std::vector{value};
        const auto types = several ? Split(graphicType_, "|") : std::vector{graphicType_};
        const auto titles = several ? Split(graphicTitle_, "|") : std::vector{graphicTitle_};
        for (std::size_t i = 0; i < paths.size(); ++i) {
            // A missing picture file is skipped, but i still advances, so types and titles stay
            // aligned with their paths.
            if (!platform::fs::FileExists(paths[i])) {
                continue;
            }
            // The type text must read as a number that rounds to a byte, for example "3"; anything
            // else fails with TypeMismatch.
            const auto number = ReadNumericText(PieceAt(types, i));
            const auto type = number ? RoundToByte(*number) : std::nullopt;
            if (!type) {
                platform::Fail(platform::FailureKind::TypeMismatch);
            }
            const auto head =
                ApicDataHead(GetGraphicExtension(paths[i]), *type, ToAnsi(PieceAt(titles, i)));
            const auto length = platform::fs::FileLength(paths[i]);
            // The frame size is the APIC head plus the picture file's length at planning time, and
            // it must not exceed kMaxSynchsafe.
            const auto size = head.size() + static_cast<std::uint64_t>(length);
            if (size > Layout::kMaxSynchsafe) {
                platform::Fail(platform::FailureKind::Overflow);
            }
            PlannedFrame picture;
            // Only the header and the head are held in memory; the picture bytes are referenced by
            // path and length.
            picture.bytes = Layout::FrameHeaderBytes(id, static_cast<std::uint32_t>(size)) + head;
            picture.picturePath = paths[i];
            picture.pictureLength = length;
            frames.push_back(std::move(picture));
        }
        break;
    }
    default:
        frames.push_back(BuiltFrame(id, TextFrameData(value)));
        break;
    }
    return frames;
}

void clsID3V230Writer::PlanFromProperties(ID3V230TagPlan& plan, const std::string& comment,
                                          const std::string& lyric) const {
    // CharCount counts characters, not bytes; any language that is not exactly three characters
    // falls back to "eng".
    const auto& language = Value(TagField::Language);
    const std::string code =
        platform::text::CharCount(language) == 3 ? language : std::string("eng");
    for (const auto& kind : kFrameTable) {
        const auto& value = kind.field == TagField::Comment  ? comment
                            : kind.field == TagField::Lyrics ? lyric
                                                             : Value(kind.field);
        for (auto& frame : FramesOf(kind.field, value, code)) {
            plan.frames.push_back(std::move(frame));
        }
    }
}

void clsID3V230Writer::PlanLyrics(std::vector<std::vector<PlannedFrame>>& slots,
                                  std::vector<PlannedFrame>& added, platform::fs::File& file,
                                  const std::string& lyric) const {
    if (lyric.empty()) {
        return;
    }
    // The frame written is keyed English without a description: it replaces the tag's
    // lyrics of that key, in place of the first; lyrics of other keys stay as they are.
    const auto id = KindOf(TagField::Lyrics).id;
    // english collects the indexes of lyrics frames keyed "eng" with an empty description;
    // lastLyrics is the last lyrics frame of any key.
    std::vector<std::size_t> english;
    int lastLyrics = -1;
    for (std::size_t i = 0; i < stored_.frames.size(); ++i) {
        if (stored_.frames[i].Id() != id) {
            continue;
        }
        lastLyrics = static_cast<int>(i);
        const auto& header = stored_.frames[i].header;
        if (header.size() < 10 || (static_cast<std::uint8_t>(header[9]) & 0xE0) != 0) {
            continue; // compressed, encrypted or grouped: its key cannot be read
        }
        // Only the first 64 bytes are read, so a description with no NUL inside them fails to
        // parse and that frame is not counted as English.
        const auto fields =
            LanguageAndDescription(DataOf(file, stored_.frames[i], kLyricsHeadLength));
        if (fields && fields->first == "eng" && fields->second.empty()) {
            english.push_back(i);
        }
    }
    const auto f = FieldIndex(TagField::Lyrics);
    // Nothing changes when the single English frame is the one the value was read from and the
    // text is unchanged.
    if (english.size() == 1 && stored_.source[f] == static_cast<int>(english.front()) &&
        lyric == stored_.values[f]) {
        return; // the lyrics as read
    }
    auto built = FramesOf(TagField::Lyrics, lyric, "");
    if (english.empty()) {
        // Without an English frame, the new frame joins the slot of the last lyrics frame, right
        // after it, or goes to the end when there is none.
        if (lastLyrics >= 0) {
            auto& slot = slots[static_cast<std::size_t>(lastLyrics)];
            std::move(built.begin(), built.end(), std::back_inserter(slot));
        } else {
            std::move(built.begin(), built.end(), std::back_inserter(added));
        }
        return;
    }
    // Every matching English frame is dropped and the new one takes the first one's place; for
    // matches at 2 and 7, slot 2 gets the new frame and slot 7 becomes empty.
    for (const auto i : english) {
        slots[i].clear();
    }
    slots[english.front()] = std::move(built);
}

void clsID3V230Writer::PlanOverStoredTag(ID3V230TagPlan& plan, platform::fs::File& file,
                                         const std::string& comment,
                                         const std::string& lyric) const {
    // One slot per stored frame: the frame kept, its replacement, or nothing.
    std::vector<std::vector<PlannedFrame>> slots;
    // Slot i stands for stored frame i; source[f], lastWithId and PlanLyrics all rely on this
    // matching of indexes.
    for (const auto& frame : stored_.frames) {
        slots.push_back({KeptFrame(frame)});
    }
    std::vector<PlannedFrame> added;
    const auto& language = Value(TagField::Language);
    const std::string code =
        platform::text::CharCount(language) == 3 ? language : std::string("eng");
    // Returns the index of the last stored frame with the id, or -1 when there is none.
    auto lastWithId = [&](std::string_view id) {
        int found = -1;
        for (std::size_t i = 0; i < stored_.frames.size(); ++i) {
            if (stored_.frames[i].Id() == id) {
                found = static_cast<int>(i);
            }
        }
        return found;
    };

    for (const auto& kind : kFrameTable) {
        const auto f = FieldIndex(kind.field);
        // Only fields set through Assign are considered; the prefixing in PlanID3V230Tag writes
        // values_ directly and sets no bit.
        if (!assigned_.test(f)) {
            continue;
        }
        const auto& value = kind.field == TagField::Comment  ? comment
                            : kind.field == TagField::Lyrics ? lyric
                                                             : Value(kind.field);
        if (kind.field == TagField::Lyrics) {
            PlanLyrics(slots, added, file, value);
            continue;
        }
        // An empty value is skipped, so it never removes a stored frame; pictures skip the
        // equality test and are always added.
        if (value.empty() || (kind.field != TagField::Picture && value == stored_.values[f])) {
            continue;
        }
        if (kind.field == TagField::Picture) {
            for (auto& frame : FramesOf(kind.field, value, code)) {
                added.push_back(std::move(frame));
            }
            continue;
        }
        if (kind.field == TagField::URL) {
            // The links replace the old ones where the first stood.
            int first = -1;
            for (std::size_t i = 0; i < stored_.frames.size(); ++i) {
                if (stored_.frames[i].Id() == kind.id) {
                    first = first < 0 ? static_cast<int>(i) : first;
                    slots[i].clear();
                }
            }
            auto built = FramesOf(kind.field, value, code);
            if (first < 0) {
                std::move(built.begin(), built.end(), std::back_inserter(added));
            } else {
                slots[static_cast<std::size_t>(first)] = std::move(built);
            }
            continue;
        }

        // The frame the read value came from is preferred; otherwise the last stored frame with
        // the same id is used.
        int target = stored_.source[f];
        if (target < 0) {
            target = lastWithId(kind.id);
        }
        std::vector<PlannedFrame> built;
        // A replaced comment keeps the stored frame's language bytes and description; when these
        // cannot be parsed, the current code and an empty description are used.
        if (kind.field == TagField::Comment && target >= 0) {
            const auto fields = LanguageAndDescription(
                DataOf(file, stored_.frames[static_cast<std::size_t>(target)]));
            built.push_back(
                BuiltFrame(kind.id, fields ? CommFrameData(fields->first, fields->second, value)
                                           : CommFrameData(ToAnsi(code), "", value)));
        } else if (kind.field == TagField::Track && target >= 0 &&
                   value.find('/') == std::string::npos) {
            // A new number keeps the old total.
            const auto data = DataOf(file, stored_.frames[static_cast<std::size_t>(target)]);
            // Old "3/12" with new "5" gives "5/12"; when the old text has no slash, the new value
            // is used as it is.
            const auto old = data.empty() ? std::string()
                                          : DecodeFrameText(static_cast<std::uint8_t>(data[0]),
                                                            std::string_view(data).substr(1));
            const auto slash = old.find('/');
            built = FramesOf(kind.field,
                             slash == std::string::npos ? value : value + old.substr(slash), code);
        } else {
            built = FramesOf(kind.field, value, code);
        }
        if (built.empty()) {
            continue;
        }
        if (target >= 0) {
            slots[static_cast<std::size_t>(target)] = std::move(built);
        } else {
            // Fields reaching this point build one frame at most, so front is the whole of it.
            added.push_back(std::move(built.front()));
        }
    }

    // Slots come out in stored order, then the added frames.
    for (auto& slot : slots) {
        std::move(slot.begin(), slot.end(), std::back_inserter(plan.frames));
    }
    std::move(added.begin(), added.end(), std::back_inserter(plan.frames));
}

ID3V230TagPlan clsID3V230Writer::PlanID3V230Tag(platform::fs::File& file) {
    // Copies are taken before values_ is overwritten below, so planning works on the unprefixed
    // text.
    const std::string comment = Comment();
    const std::string lyric = lyrics();
    if (!comment.empty()) {
        const auto& language = Value(TagField::Language);
        const std::string code =
            platform::text::CharCount(language) == 3 ? language : std::string("eng");
        // The comment is stored as its three-character code, a NUL, then the text; the lyrics are
        // always keyed "eng".
        values_[FieldIndex(TagField::Comment)] = code + std::string(1, '\0') + comment;
    }
    if (!lyric.empty()) {
        values_[FieldIndex(TagField::Lyrics)] = std::string("eng") + std::string(1, '\0') + lyric;
    }
    ID3V230TagPlan plan;
    if (stored_.Empty()) {
        PlanFromProperties(plan, comment, lyric);
        return plan;
    }
    std::string first(Layout::kHeaderLength, '\0');
    file.Seek(0);
    first.resize(file.Read(first.data(), first.size()));
    // Kept frames are copied by offset from this file, so its first header bytes and its length
    // must equal what the reader saw.
    if (first != stored_.tagHeader || file.Length() != stored_.fileLength) {
        throw platform::Failure::Described(platform::FailureKind::PathFileAccess,
                                           "The file changed since its tag was read");
    }
    if (stored_.damaged) {
        throw platform::Failure::Described(platform::FailureKind::PathFileAccess,
                                           "The file's tag is damaged");
    }
    PlanOverStoredTag(plan, file, comment, lyric);
    return plan;
}

void clsID3V230Writer::RemoveID3V230Tag(const std::string& strFileName) {
    if (!platform::fs::FileExists(strFileName)) {
        return;
    }
    try {
        platform::fs::File source(strFileName, platform::fs::File::Mode::Read);
        const auto start = AudioStart(source);
        // When there is no tag, or the tag claims more than the file holds, the file is left
        // untouched.
        if (!start || *start == 0) {
            return;
        }
        FileRewrite rewrite(strFileName, ".new");
        // Copies everything from the end of the old tag to the end of the file into the ".new"
        // copy.
        rewrite.CopyRange(source, *start, source.Length() - *start);
        // The source is closed before Commit, so the original is no longer held open when the copy
        // replaces it.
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
    try {
        platform::fs::File source(strFileName, platform::fs::File::Mode::Read);
        // Planning may throw, including the stored-tag checks; the catch below leaves the file
        // unchanged.
        const auto plan = PlanID3V230Tag(source);
        // With nothing to write, the source is closed first and the old tag is removed through a
        // rewrite of its own.
        if (plan.Empty()) {
            source.Close();
            RemoveID3V230Tag(strFileName);
            return;
        }
        const auto start = AudioStart(source);
        // An old tag that claims more than the file holds stops the write before any copy is made.
        if (!start) {
            return;
        }
        FileRewrite rewrite(strFileName, ".mp3");
        // The new tag is written first, then the audio that followed the old tag.
        WriteTag(plan, rewrite, source);
        rewrite.CopyRange(source, *start, source.Length() - *start);
        source.Close();
        rewrite.Commit();
    } catch (const std::exception&) {
        // The file stays as it was; the copy is gone.
    }
}

} // namespace tags
