/*
 * Holds the slow paths of DbFileReader: the inline View and Copy serve requests that already lie
 * in the window and come here otherwise. ViewSlow rejects ranges outside the file, moves the
 * window for runs that fit it, and reads larger runs straight into the caller's scratch. CopySlow
 * zero-fills its output and copies only the part that lies inside the file. Fill is the one place
 * the window moves.
 */
#include "ipoddb/DbFileReader.h"

#include <algorithm>
#include <stdexcept>

namespace ipoddb {

// The window is at least 96 bytes (two heads) but never longer than the file. A 40-byte file gets
// a 40-byte window; an empty file gets none.
DbFileReader::DbFileReader(platform::fs::File& file, std::size_t windowSize)
    : file_(file), length_(file.Length()) {
    // A window holds at least two chunk heads, so that every head read fits in it.
    const auto cap = std::min<std::int64_t>(
        static_cast<std::int64_t>(std::max<std::size_t>(windowSize, 2 * kLargestHead)), length_);
    windowSize_ = static_cast<std::size_t>(std::max<std::int64_t>(cap, 0));
    // The buffer starts uninitialised. Only its first windowLength_ bytes, those read by Fill, are
    // ever handed out.
    window_ = std::make_unique_for_overwrite<char[]>(windowSize_);
}

DbFileReader::~DbFileReader() = default;

std::string DbFileReader::Bytes(std::int64_t offset, std::int64_t count) {
    std::string scratch;
    const auto bytes = View(offset, count, scratch);
    // When View returned scratch itself, for runs larger than the window, scratch is returned
    // without copying it again.
    if (bytes.data() == scratch.data()) {
        return scratch;
    }
    return std::string(bytes);
}

std::string_view DbFileReader::ViewSlow(std::int64_t offset, std::int64_t count,
                                        std::string& scratch) {
    if (!Contains(offset, count)) {
        throw std::out_of_range("bytes outside the database file");
    }
    const auto n = static_cast<std::size_t>(count);
    if (n == 0) {
        return {};
    }
    if (n <= windowSize_) {
        if (offset < windowStart_ ||
            offset + count > windowStart_ + static_cast<std::int64_t>(windowLength_)) {
            // Contains passed and n fits the window, so a window filled from offset holds every
            // byte asked for.
            Fill(offset);
        }
        return {window_.get() + (offset - windowStart_), n};
    }
    scratch.resize(n);
    file_.ReadAt(offset, scratch.data(), n);
    return scratch;
}

void DbFileReader::CopySlow(std::int64_t offset, char* out, std::size_t count) {
    std::fill(out, out + count, '\0');
    // A negative offset is clamped to 0. Offset -2 with count 4 copies file bytes 0 and 1 into
    // out[2] and out[3].
    const std::int64_t lo = std::max<std::int64_t>(offset, 0);
    if (lo >= length_) {
        return;
    }
    // offset lies below the end here, so offset + count cannot overflow.
    const std::int64_t hi = std::min(offset + static_cast<std::int64_t>(count), length_);
    if (lo >= hi) {
        return;
    }
    if (lo < windowStart_ || hi > windowStart_ + static_cast<std::int64_t>(windowLength_)) {
        // The window is refilled from lo only when the part inside the file does not already lie
        // in it.
        Fill(lo);
    }
    std::copy_n(window_.get() + (lo - windowStart_), static_cast<std::size_t>(hi - lo),
                out + (lo - offset));
}

void DbFileReader::Fill(std::int64_t offset) {
    // The read stops at the end of the file, so near the end the window holds fewer than
    // windowSize_ bytes.
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(windowSize_), length_ - offset));
    windowStart_ = offset;
    windowLength_ = 0; // stays empty when the read fails
    file_.ReadAt(offset, window_.get(), n);
    windowLength_ = n;
}

} // namespace ipoddb
