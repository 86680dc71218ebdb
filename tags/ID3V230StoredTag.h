#pragma once
// A file's ID3v2.3 tag as the reader found it: every frame where it stands (its header bytes
// as stored and where its data lie in the file), and for each field of the tag the value the
// reader gave and the frame it took it from. A writer given this keeps every frame it does not
// change, byte for byte and in its order.
#include "tags/ID3V230FrameTable.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tags {

struct ID3V230StoredFrame {
    std::string header;          // the ten header bytes: id, size field, flags
    std::int64_t dataOffset = 0; // where the frame's data begin in the file
    std::int64_t dataLength = 0;

    std::string Id() const { return header.substr(0, 4); }
    bool operator==(const ID3V230StoredFrame&) const = default;
};

struct ID3V230StoredTag {
    // The file's first ten bytes and its length when it was read: a writer checks that it
    // is handed the same file.
    std::string tagHeader;
    std::int64_t fileLength = 0;
    std::vector<ID3V230StoredFrame> frames;
    // Per field (FieldIndex): the index in frames of the frame the value was read from, -1
    // when none; and the value as the reader gives it (UTF-8; the track number as decimal
    // digits, "0" without one; URLs in list form).
    std::array<int, kTagFieldCount> source{};
    std::array<std::string, kTagFieldCount> values{};

    ID3V230StoredTag() { source.fill(-1); }
    bool Empty() const { return tagHeader.empty(); }
};

} // namespace tags
