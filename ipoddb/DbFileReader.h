#pragma once
// Reads the fields of an open database file by absolute byte offset, through a window of the
// file held in memory. Bytes outside the file read as zero; nothing outside the file is ever
// read, and no request can make it hold more than the window and what the caller asks for
// inside the file.
#include "platform/fs/FileSystem.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ipoddb {

class DbFileReader {
public:
    static constexpr std::size_t kDefaultWindow = 256 * 1024;

    // The file's length is taken once, here.
    explicit DbFileReader(platform::fs::File& file, std::size_t windowSize = kDefaultWindow);

    std::int64_t Length() const { return length_; }

    // True when the count bytes from offset lie wholly inside the file.
    bool Contains(std::int64_t offset, std::int64_t count) const {
        return offset >= 0 && count >= 0 && offset <= length_ && count <= length_ - offset;
    }

    std::uint8_t Byte(std::int64_t offset) {
        char b = 0;
        Copy(offset, &b, 1);
        return static_cast<std::uint8_t>(b);
    }

    // A signed 32-bit little-endian number.
    std::int32_t Long(std::int64_t offset) {
        unsigned char b[4];
        Copy(offset, reinterpret_cast<char*>(b), 4);
        const std::uint32_t v =
            static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
            static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
        return static_cast<std::int32_t>(v);
    }

    // True when the 4 bytes at offset spell tag (4 ASCII letters), letter case ignored. A tag
    // reaching past the end of the file is no tag.
    bool TagIs(std::int64_t offset, std::string_view tag);

    // The count bytes from offset; they must lie inside the file (throws std::out_of_range
    // otherwise, before allocating anything).
    std::string Bytes(std::int64_t offset, std::int64_t count);

    // The same bytes without a copy when they fit the window (valid until the next read);
    // larger runs are read into scratch.
    std::string_view View(std::int64_t offset, std::int64_t count, std::string& scratch);

private:
    // Copies count bytes from offset into out; bytes outside the file are zero.
    void Copy(std::int64_t offset, char* out, std::size_t count) {
        if (offset >= windowStart_ &&
            static_cast<std::uint64_t>(offset - windowStart_) + count <= windowLength_) {
            std::memcpy(out, window_.data() + (offset - windowStart_), count);
            return;
        }
        CopySlow(offset, out, count);
    }
    void CopySlow(std::int64_t offset, char* out, std::size_t count);
    // Loads the window with the file from offset on (offset lies inside the file).
    void Fill(std::int64_t offset);

    platform::fs::File& file_;
    std::int64_t length_ = 0;
    std::vector<char> window_;
    std::int64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};

} // namespace ipoddb
