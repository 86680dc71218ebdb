/*
 * Opens an MP3 file once and serves its bytes by position. Head and Tail read the file's start and
 * its last bytes on first request and cache them. ReadAt answers from the cached head when the
 * range lies inside it, and otherwise reads the file. Every read is a pread on the one descriptor.
 * The length is fixed from the identity taken right after opening.
 */
#include "tags/SongFile.h"

#include "platform/Failure.h"
#include "tags/ID3V230TagLayout.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace tags {

SongFile::SongFile(std::string_view path) : SongFile(platform::fs::OpenPlace(path)) {}

// The identity comes from the opened descriptor, so length_ is the size of the file actually open,
// not of whatever the path names later.
SongFile::SongFile(platform::fs::PathPlace place)
    : place_(std::move(place)), file_(place_, platform::fs::File::Mode::Read) {
    identity_ = platform::fs::IdentityOf(file_.Descriptor());
    length_ = static_cast<std::int64_t>(identity_.size);
}

// pread may return fewer bytes than asked, so the loop repeats. It retries on EINTR, throws on
// other errors, and stops at end of file, returning fewer than size.
std::size_t SongFile::ReadFile(std::int64_t offset, char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const auto n = ::pread(file_.Descriptor(), buffer + done, size - done,
                               static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            throw platform::FailureFromErrno(errno, file_.NativePath().string());
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

const std::string& SongFile::Head() {
    if (!headRead_) {
        head_.assign(static_cast<std::size_t>(std::min(length_, kHeadBytes)), '\0');
        head_.resize(ReadFile(0, head_.data(), head_.size()));
        // A head with no valid tag extent counts as extent 0. The head grows only when the first
        // read filled all 65536 bytes. A 200000-byte tag in a 5 MB file grows the head to 200000;
        // a 3 MB tag stops it at 1048576.
        const auto extent = ID3V230TagLayout::TagExtent(head_).value_or(0);
        const auto wanted = std::min({extent, length_, kMaxHeadBytes});
        if (wanted > static_cast<std::int64_t>(head_.size()) &&
            head_.size() == static_cast<std::size_t>(kHeadBytes)) {
            const auto had = head_.size();
            head_.resize(static_cast<std::size_t>(wanted));
            // Shrinks again to what was actually read if the file ended early.
            head_.resize(had + ReadFile(static_cast<std::int64_t>(had), head_.data() + had,
                                        head_.size() - had));
        }
        headRead_ = true;
    }
    return head_;
}

const std::string& SongFile::Tail() {
    if (!tailRead_) {
        const auto count = std::min(length_, kTailBytes);
        // When the cached head already holds the whole file, the tail is its last count bytes,
        // with no read.
        if (headRead_ && length_ <= static_cast<std::int64_t>(head_.size())) {
            tail_ = head_.substr(static_cast<std::size_t>(length_ - count));
        } else {
            tail_.assign(static_cast<std::size_t>(count), '\0');
            tail_.resize(ReadFile(length_ - count, tail_.data(), tail_.size()));
        }
        tailRead_ = true;
    }
    return tail_;
}

std::size_t SongFile::ReadAt(std::int64_t offset, void* buffer, std::size_t size) {
    if (offset < 0 || offset >= length_) {
        return 0;
    }
    const auto count =
        static_cast<std::size_t>(std::min(static_cast<std::int64_t>(size), length_ - offset));
    // Calling Head reads and caches the head on the first ReadAt, even when the range lies beyond
    // it.
    const auto& head = Head();
    if (offset + static_cast<std::int64_t>(count) <= static_cast<std::int64_t>(head.size())) {
        std::memcpy(buffer, head.data() + offset, count);
        return count;
    }
    return ReadFile(offset, static_cast<char*>(buffer), count);
}

} // namespace tags
