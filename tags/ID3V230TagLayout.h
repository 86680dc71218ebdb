#pragma once
// The byte layout of the ID3v2.3 tag that the program writes and reads.
//
// The tag starts at offset 0 with a 10-byte header ("ID3", 3, 0, flags, synchsafe size of the
// frames) followed by frames without gaps. Each frame has a 10-byte header (id, size, flags)
// and size bytes of data. The program writes every frame size as the plain 32-bit number of
// ID3v2.3; its older versions stored most of them synchsafe (the frame table's size rule),
// which the reader still accepts.
#include "tags/ID3V230FrameTable.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tags {

// The tag header as it stands in the file.
struct ID3HeaderRecord {
    std::array<char, 3> identifier{};
    std::uint8_t majorVersion = 0;
    std::uint8_t revision = 0;
    std::uint8_t flags = 0;
    std::array<std::uint8_t, 4> size{};
};

// A frame header as it stands in the file.
struct FrameHeaderRecord {
    std::array<char, 4> id{};
    std::array<std::uint8_t, 4> size{};
    std::array<std::uint8_t, 2> flags{};
};

class ID3V230TagLayout {
public:
    static constexpr std::size_t kHeaderLength = 10;
    static constexpr std::size_t kFrameHeaderLength = 10;
    // The largest value four synchsafe bytes hold (7F 7F 7F 7F).
    static constexpr std::uint32_t kMaxSynchsafe = 268'435'455;

    // The size rule of a frame id in the frame table (ids compared exactly, case counts).
    static FrameSizeRule SizeRuleOf(std::string_view id);

    // Bits 0-27 of value, seven per byte, most significant first; bits 28-31 are dropped.
    static std::array<std::uint8_t, 4> EncodeSynchsafe(std::uint32_t value);
    static std::array<std::uint8_t, 4> EncodePlain(std::uint32_t value);
    // b0*2^21 + b1*2^14 + b2*2^7 + b3 with every byte taken whole (bit 7 is not cleared), so
    // plain sizes below 256 read right and the largest result is 538,984,575.
    static std::uint32_t DecodeSynchsafe(const std::array<std::uint8_t, 4>& bytes);
    static std::uint32_t DecodePlain(const std::array<std::uint8_t, 4>& bytes);

    static ID3HeaderRecord ParseHeader(std::string_view tenBytes);
    static FrameHeaderRecord ParseFrameHeader(std::string_view tenBytes);

    // "ID3", 03 00, flags 00, then tagSize synchsafe.
    static std::string TagHeaderBytes(std::uint32_t tagSize);
    // id, the plain 32-bit size, the two flag bytes.
    static std::string FrameHeaderBytes(std::string_view id, std::uint32_t size,
                                        std::array<std::uint8_t, 2> flags = {0, 0});

    // Where the audio begins, judged from the file's first bytes: size + 10 when they begin
    // with "ID3" (the version is not examined), 0 otherwise. Empty when the bytes begin with
    // "ID3" but are too few to hold the header's size.
    static std::optional<std::int64_t> TagExtent(std::string_view firstBytes);

    // The picture type number of a lower-case name ("front cover" 3 ... "publisher logo" 20),
    // 0 for any other name.
    static std::uint8_t PictureTypeNumber(std::string_view lowerCaseName);
};

} // namespace tags
