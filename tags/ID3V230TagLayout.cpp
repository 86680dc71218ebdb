/*
 * Encodes and decodes the fixed parts of the tag: four-byte sizes in synchsafe or plain form, the
 * ten-byte tag and frame headers, the tag's extent from a file's first bytes, and picture type
 * numbers from names. Every method is static and keeps no state; the parsers copy bytes into the
 * record structs without checking identifiers or versions.
 */
#include "tags/ID3V230TagLayout.h"

#include <algorithm>

namespace tags {
namespace {

// Zero bytes are kept as characters, so the result always has four characters.
std::string BytesOf(const std::array<std::uint8_t, 4>& b) {
    std::string s;
    for (const auto v : b) {
        s += static_cast<char>(v);
    }
    return s;
}

// No bounds check; each caller checks the length before calling.
std::uint8_t ByteAt(std::string_view s, std::size_t i) {
    return static_cast<std::uint8_t>(s[i]);
}

// Position i stands for type i+1, so type 0 has no name here.
constexpr std::array<std::string_view, 20> kPictureTypeNames = {"32x32 icon",
                                                                "other icon",
                                                                "front cover",
                                                                "back cover",
                                                                "leaflet page",
                                                                "media",
                                                                "lead performer",
                                                                "artist",
                                                                "conductor",
                                                                "band",
                                                                "composer",
                                                                "lyricist",
                                                                "recording location",
                                                                "during recording",
                                                                "during performance",
                                                                "movie capture",
                                                                "a bright colored fish",
                                                                "illustration",
                                                                "band logo",
                                                                "publisher logo"};

} // namespace

FrameSizeRule ID3V230TagLayout::SizeRuleOf(std::string_view id) {
    const auto* kind = FindFrameKind(id);
    // Ids outside the table map to NotInLayout, which tells unknown frames from known ones.
    return kind == nullptr ? FrameSizeRule::NotInLayout : kind->sizeRule;
}

std::array<std::uint8_t, 4> ID3V230TagLayout::EncodeSynchsafe(std::uint32_t value) {
    // Example: 300 = 2*128 + 44 gives 00 00 02 2C.
    return {static_cast<std::uint8_t>((value >> 21) & 0x7F),
            static_cast<std::uint8_t>((value >> 14) & 0x7F),
            static_cast<std::uint8_t>((value >> 7) & 0x7F),
            static_cast<std::uint8_t>(value & 0x7F)};
}

std::array<std::uint8_t, 4> ID3V230TagLayout::EncodePlain(std::uint32_t value) {
    // Example: 300 gives 00 00 01 2C.
    return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
            static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

std::uint32_t ID3V230TagLayout::DecodeSynchsafe(const std::array<std::uint8_t, 4>& b) {
    // The bytes are added unmasked, so a plain size read this way matches only while every byte
    // stays below 0x80: 00 00 00 C8 reads 200 either way, but plain 256 (00 00 01 00) reads as
    // 128.
    return (std::uint32_t{b[0]} << 21) + (std::uint32_t{b[1]} << 14) + (std::uint32_t{b[2]} << 7) +
           std::uint32_t{b[3]};
}

std::uint32_t ID3V230TagLayout::DecodePlain(const std::array<std::uint8_t, 4>& b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

ID3HeaderRecord ID3V230TagLayout::ParseHeader(std::string_view b) {
    ID3HeaderRecord h;
    // Input that is too short gives an all-zero record, its identifier three NULs.
    if (b.size() < kHeaderLength) {
        return h;
    }
    std::copy_n(b.begin(), 3, h.identifier.begin());
    h.majorVersion = ByteAt(b, 3);
    h.revision = ByteAt(b, 4);
    h.flags = ByteAt(b, 5);
    for (std::size_t i = 0; i < 4; ++i) {
        h.size[i] = ByteAt(b, 6 + i);
    }
    return h;
}

FrameHeaderRecord ID3V230TagLayout::ParseFrameHeader(std::string_view b) {
    FrameHeaderRecord f;
    if (b.size() < kFrameHeaderLength) {
        return f;
    }
    std::copy_n(b.begin(), 4, f.id.begin());
    for (std::size_t i = 0; i < 4; ++i) {
        f.size[i] = ByteAt(b, 4 + i);
    }
    f.flags = {ByteAt(b, 8), ByteAt(b, 9)};
    return f;
}

std::string ID3V230TagLayout::TagHeaderBytes(std::uint32_t tagSize) {
    // The length 6 is given because the prefix holds NUL bytes, at which the C-string constructor
    // would stop. Example: tagSize 300 gives "ID3" 03 00 00 00 00 02 2C.
    return std::string("ID3\x03\x00\x00", 6) + BytesOf(EncodeSynchsafe(tagSize));
}

std::string ID3V230TagLayout::FrameHeaderBytes(std::string_view id, std::uint32_t size,
                                               std::array<std::uint8_t, 2> flags) {
    // The id is cut to four bytes and padded with NULs, so the header always has ten bytes.
    std::string s(id.substr(0, 4));
    s.resize(4, '\0');
    // The size is written plain whatever size rule the frame table gives the id.
    s += BytesOf(EncodePlain(size));
    s += static_cast<char>(flags[0]);
    s += static_cast<char>(flags[1]);
    return s;
}

std::optional<std::int64_t> ID3V230TagLayout::TagExtent(std::string_view firstBytes) {
    // Fewer than three bytes cannot equal "ID3" and also give 0.
    if (firstBytes.substr(0, 3) != "ID3") {
        return std::int64_t{0};
    }
    // "ID3" followed by too few bytes for the size gives an empty result.
    if (firstBytes.size() < kHeaderLength) {
        return std::nullopt;
    }
    // Example: size bytes 00 00 02 2C give 300 + 10 = 310.
    return std::int64_t{DecodeSynchsafe(ParseHeader(firstBytes).size)} +
           std::int64_t{kHeaderLength};
}

std::uint8_t ID3V230TagLayout::PictureTypeNumber(std::string_view lowerCaseName) {
    for (std::size_t i = 0; i < kPictureTypeNames.size(); ++i) {
        if (kPictureTypeNames[i] == lowerCaseName) {
            // "front cover" stands at index 2 and gives 3.
            return static_cast<std::uint8_t>(i + 1);
        }
    }
    // 0 stands both for "other" and for any name not in the list.
    return 0;
}

} // namespace tags
