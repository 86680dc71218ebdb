#pragma once
// A file's ID3v2.3 tag as the reader found it: every frame where it stands (its header bytes
// as stored and where its data lie in the file), and for each field of the tag the value the
// reader gave and the frame it took it from. A writer given this keeps every frame it does not
// change, byte for byte and in its order (a frame whose size was stored synchsafe gets its
// plain size).
#include "tags/ID3V230FrameTable.h"
#include "tags/ID3V230TagLayout.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tags {

struct ID3V230StoredFrame {
    std::string header;          // the ten header bytes: id, size field, flags
    std::int64_t dataOffset = 0; // where the frame's data begin in the file
    std::int64_t dataLength = 0;
    // The size field was read by the synchsafe rule and the plain reading differs (a frame
    // older versions of this program stored).
    bool synchsafeSize = false;

    std::string Id() const { return header.substr(0, 4); }
    // The header a kept frame is written with: as stored, except that a synchsafe size field
    // becomes the plain 32-bit size (the flags as stored).
    std::string KeptHeader() const {
        if (!synchsafeSize || header.size() != ID3V230TagLayout::kFrameHeaderLength) {
            return header;
        }
        return ID3V230TagLayout::FrameHeaderBytes(
            Id(), static_cast<std::uint32_t>(dataLength),
            {static_cast<std::uint8_t>(header[8]), static_cast<std::uint8_t>(header[9])});
    }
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
    // The tag cannot be rewritten without losing bytes: its header's size is not synchsafe, or
    // bytes other than zero padding follow where the reader stopped taking frames.
    bool damaged = false;

    ID3V230StoredTag() { source.fill(-1); }
    bool Empty() const { return tagHeader.empty(); }
};

} // namespace tags
