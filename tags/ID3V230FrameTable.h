#pragma once
// The frames of the ID3v2.3 tag that the program reads and writes: one row per frame id with
// the form its size field takes in tags this program wrote before, and the field of the tag
// it carries. The reader decodes by it, the writer builds frames in its order.
#include <array>
#include <cstddef>
#include <string_view>

namespace tags {

enum class FrameSizeRule {
    Synchsafe,  // seven bits per byte (this program's older tags; the reader accepts both)
    Plain,      // 32-bit big-endian
    NotInLayout // an id the table does not know
};

// What a frame carries, as the reader's and the writer's properties name it.
enum class TagField {
    SongTitle,
    Artist,
    Album,
    Year,
    Track,
    Genre,
    Comment,
    Composer,
    OriginalArtist,
    Language,
    SubTitle,
    Copyright,
    EncodedBy,
    URL,
    Lyrics,
    SyncLyrics,
    Picture,
};
inline constexpr std::size_t kTagFieldCount = 17;

constexpr std::size_t FieldIndex(TagField field) {
    return static_cast<std::size_t>(field);
}

struct FrameKind {
    std::string_view id;
    FrameSizeRule sizeRule;
    TagField field;
};

// In the order in which a tag built from properties holds its frames.
inline constexpr std::array<FrameKind, kTagFieldCount> kFrameTable = {{
    {"TIT2", FrameSizeRule::Synchsafe, TagField::SongTitle},
    {"TPE1", FrameSizeRule::Synchsafe, TagField::Artist},
    {"TALB", FrameSizeRule::Synchsafe, TagField::Album},
    {"TYER", FrameSizeRule::Synchsafe, TagField::Year},
    {"TRCK", FrameSizeRule::Synchsafe, TagField::Track},
    {"TCON", FrameSizeRule::Synchsafe, TagField::Genre},
    {"COMM", FrameSizeRule::Synchsafe, TagField::Comment},
    {"TCOM", FrameSizeRule::Synchsafe, TagField::Composer},
    {"TOPE", FrameSizeRule::Synchsafe, TagField::OriginalArtist},
    {"TLAN", FrameSizeRule::Synchsafe, TagField::Language},
    {"TIT3", FrameSizeRule::Synchsafe, TagField::SubTitle},
    {"TCOP", FrameSizeRule::Synchsafe, TagField::Copyright},
    {"TENC", FrameSizeRule::Synchsafe, TagField::EncodedBy},
    {"WXXX", FrameSizeRule::Synchsafe, TagField::URL},
    {"USLT", FrameSizeRule::Plain, TagField::Lyrics},
    {"SYLT", FrameSizeRule::Plain, TagField::SyncLyrics},
    {"APIC", FrameSizeRule::Plain, TagField::Picture},
}};

// The row of an id (compared exactly, case counts); nullptr for ids outside the table.
const FrameKind* FindFrameKind(std::string_view id);
// The row of a field.
const FrameKind& KindOf(TagField field);

} // namespace tags
