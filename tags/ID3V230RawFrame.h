#pragma once
// A frame of a tag kept as it stood: id, flag bytes and data, uninterpreted. The reader
// collects these so that a rewritten tag can carry the old frames unchanged.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tags {

struct ID3V230RawFrame {
    std::string id; // four bytes as stored
    std::array<std::uint8_t, 2> flags{};
    std::string data; // everything after the frame header

    bool operator==(const ID3V230RawFrame&) const = default;
};

using ID3V230RawFrames = std::vector<ID3V230RawFrame>;

} // namespace tags
