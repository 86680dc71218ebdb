#pragma once
// Reads the fields of an open database file by absolute byte offset, through a window of the
// file held in memory. Bytes outside the file read as zero; nothing outside the file is ever
// read, and no request can make it hold more than a few windows and what the caller asks for
// inside the file. Everything runs on the caller's thread.
#include "platform/fs/FileSystem.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace ipoddb {

// The first bytes of a chunk (its tag and the fields up to +47), copied out of the file;
// bytes outside the file are zero.
template <std::size_t N = 48> struct ChunkHead {
    static constexpr std::size_t kSize = N;
    unsigned char bytes[kSize];

    std::int32_t Long(std::size_t at) const {
        const std::uint32_t v = static_cast<std::uint32_t>(bytes[at]) |
                                static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                                static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                                static_cast<std::uint32_t>(bytes[at + 3]) << 24;
        return static_cast<std::int32_t>(v);
    }
    std::uint8_t Byte(std::size_t at) const { return bytes[at]; }
    // The tag as a number to compare with DbFileReader::TagCode.
    std::uint32_t Tag() const;
};

// A head that holds no more than the tag and the lengths and type of a text chunk.
using ShortChunkHead = ChunkHead<16>;

class DbFileReader {
public:
    static constexpr std::size_t kDefaultWindow = 256 * 1024;
    static constexpr std::size_t kLargestHead = 48;

    // The file's length is taken once, here.
    explicit DbFileReader(platform::fs::File& file, std::size_t windowSize = kDefaultWindow);
    ~DbFileReader();
    DbFileReader(const DbFileReader&) = delete;
    DbFileReader& operator=(const DbFileReader&) = delete;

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

    template <std::size_t N = 48> ChunkHead<N> Head(std::int64_t offset) {
        static_assert(N <= kLargestHead);
        ChunkHead<N> head;
        Copy(offset, reinterpret_cast<char*>(head.bytes), N);
        return head;
    }

    // True when the 4 bytes at offset spell tag (4 ASCII letters), letter case ignored. A tag
    // reaching past the end of the file is no tag.
    bool TagIs(std::int64_t offset, std::string_view tag) { return TagAt(offset) == TagCode(tag); }
    // The 4 bytes at offset as one number that equals TagCode of the 4 letters they spell,
    // in either case. Bytes outside the file read as zero, which is no letter.
    std::uint32_t TagAt(std::int64_t offset) {
        unsigned char b[4];
        Copy(offset, reinterpret_cast<char*>(b), 4);
        return Pack(b[0], b[1], b[2], b[3]) | kLowerCase;
    }
    // The number of a tag of 4 ASCII letters (see TagAt).
    static constexpr std::uint32_t TagCode(std::string_view tag) {
        if (tag.size() != 4) {
            return 1; // matches no 4 bytes
        }
        return Pack(static_cast<unsigned char>(tag[0]), static_cast<unsigned char>(tag[1]),
                    static_cast<unsigned char>(tag[2]), static_cast<unsigned char>(tag[3])) |
               kLowerCase;
    }

    // The count bytes from offset; they must lie inside the file (throws std::out_of_range
    // otherwise, before allocating anything).
    std::string Bytes(std::int64_t offset, std::int64_t count);

    // The same bytes without a copy when they fit the window (valid until the next read);
    // larger runs are read into scratch.
    std::string_view View(std::int64_t offset, std::int64_t count, std::string& scratch) {
        // The window holds only bytes of the file.
        if (offset >= windowStart_ && count >= 0 &&
            static_cast<std::uint64_t>(offset - windowStart_) + static_cast<std::uint64_t>(count) <=
                windowLength_) {
            return {window_.get() + (offset - windowStart_), static_cast<std::size_t>(count)};
        }
        return ViewSlow(offset, count, scratch);
    }
    // The same with a scratch of the reader's own (valid until the next View).
    std::string_view View(std::int64_t offset, std::int64_t count) {
        return View(offset, count, scratch_);
    }

    // With bit 5 set in every byte, a capital letter reads as its small letter, and no byte
    // other than the two forms of a letter reads as that letter.
    static constexpr std::uint32_t kLowerCase = 0x20202020;
    static constexpr std::uint32_t Pack(unsigned char a, unsigned char b, unsigned char c,
                                        unsigned char d) {
        return static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b) << 8 |
               static_cast<std::uint32_t>(c) << 16 | static_cast<std::uint32_t>(d) << 24;
    }

private:
    // Copies count bytes from offset into out; bytes outside the file are zero.
    void Copy(std::int64_t offset, char* out, std::size_t count) {
        if (offset >= windowStart_ &&
            static_cast<std::uint64_t>(offset - windowStart_) + count <= windowLength_) {
            std::memcpy(out, window_.get() + (offset - windowStart_), count);
            return;
        }
        CopySlow(offset, out, count);
    }
    void CopySlow(std::int64_t offset, char* out, std::size_t count);
    std::string_view ViewSlow(std::int64_t offset, std::int64_t count, std::string& scratch);
    // Loads the window that starts at offset (inside the file): it holds every request of no
    // more than the window's size that starts there.
    void Fill(std::int64_t offset);

    platform::fs::File& file_;
    std::int64_t length_ = 0;
    std::unique_ptr<char[]> window_; // windowSize_ bytes, windowLength_ of them read
    std::size_t windowSize_ = 0;
    std::int64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
    std::string scratch_;
};

template <std::size_t N> std::uint32_t ChunkHead<N>::Tag() const {
    return DbFileReader::Pack(bytes[0], bytes[1], bytes[2], bytes[3]) | DbFileReader::kLowerCase;
}

} // namespace ipoddb
