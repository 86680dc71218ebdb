#include "ipoddb/DbFileReader.h"

#include "ipoddb/ReadAhead.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

namespace ipoddb {

DbFileReader::DbFileReader(platform::fs::File& file, std::size_t windowSize)
    : file_(file), length_(file.Length()) {
    // A window holds at least two chunk heads, so that every head read fits in it.
    const auto cap = std::min<std::int64_t>(
        static_cast<std::int64_t>(std::max<std::size_t>(windowSize, 2 * kLargestHead)), length_);
    windowSize_ = static_cast<std::size_t>(std::max<std::int64_t>(cap, 0));
    window_ = std::make_unique_for_overwrite<char[]>(windowSize_);
    if (length_ / 2 > static_cast<std::int64_t>(windowSize_)) {
        try {
            ahead_ = std::make_unique<ReadAhead>(file_, length_, windowSize_,
                                                 windowSize_ / kOverlapShare, kWindowsAhead);
        } catch (const std::system_error&) {
            // No thread to spare: the file is read as it is met.
        }
    }
}

DbFileReader::~DbFileReader() = default;

void DbFileReader::StopReadingAhead() {
    ahead_.reset();
}

std::string DbFileReader::Bytes(std::int64_t offset, std::int64_t count) {
    std::string scratch;
    const auto bytes = View(offset, count, scratch);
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
            Fill(offset, count);
        }
        return {window_.get() + (offset - windowStart_), n};
    }
    if (ahead_) {
        ahead_->Settle(); // the file is this thread's now
    }
    scratch.resize(n);
    file_.ReadAt(offset, scratch.data(), n);
    return scratch;
}

void DbFileReader::CopySlow(std::int64_t offset, char* out, std::size_t count) {
    std::fill(out, out + count, '\0');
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
        Fill(lo, hi - lo);
    }
    std::copy_n(window_.get() + (lo - windowStart_), static_cast<std::size_t>(hi - lo),
                out + (lo - offset));
}

void DbFileReader::Fill(std::int64_t offset, std::int64_t count) {
    if (ahead_) {
        // Reading on through the file, the bytes asked for lie in the window read ahead.
        if (const auto stretch = ahead_->Take(offset, count, window_)) {
            windowStart_ = stretch->start;
            windowLength_ = stretch->length;
            return;
        }
    }
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(windowSize_), length_ - offset));
    windowStart_ = offset;
    windowLength_ = 0; // stays empty when the read fails
    file_.ReadAt(offset, window_.get(), n);
    windowLength_ = n;
    ReadOnAhead();
}

void DbFileReader::ReadOnAhead() {
    const std::int64_t end = windowStart_ + static_cast<std::int64_t>(windowLength_);
    if (ahead_ && end < length_) {
        // The windows read ahead overlap, so that a chunk cut by the end of one lies whole
        // in the next.
        ahead_->Begin(end - static_cast<std::int64_t>(windowSize_ / kOverlapShare));
    }
}

} // namespace ipoddb
