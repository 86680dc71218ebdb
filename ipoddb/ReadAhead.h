#pragma once
// Reads a file on from a given place, stretch after stretch, on a thread of its own, while
// the caller works through the stretches read before; a few stretches wait to be taken. The
// file is never used by both threads at once: the caller touches it only after Take gave
// nothing, or after Settle.
#include "platform/fs/FileSystem.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ipoddb {

class ReadAhead {
public:
    // A stretch of the file: where it starts and how many bytes it holds.
    struct Stretch {
        std::int64_t start = 0;
        std::size_t length = 0;
        std::int64_t End() const { return start + static_cast<std::int64_t>(length); }
        bool Holds(std::int64_t offset, std::int64_t count) const {
            return offset >= start && count >= 0 &&
                   static_cast<std::uint64_t>(offset - start) + static_cast<std::uint64_t>(count) <=
                       length;
        }
    };

    // Stretches hold `largest` bytes (fewer at the end of the file), each starting `overlap`
    // bytes (less than `largest`) before the one before ends, so that what the end of one
    // cuts lies whole in the next; `depth` stretches at most wait to be taken. Throws
    // std::system_error when no thread can be started.
    ReadAhead(platform::fs::File& file, std::int64_t fileLength, std::size_t largest,
              std::size_t overlap, std::size_t depth);
    // Waits for a read under way, then ends the thread.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Drops what was read ahead and reads on from start.
    void Begin(std::int64_t start);

    // When a stretch read ahead, at or shortly after the first one waiting, holds the count
    // bytes from offset: drops the ones before it, waits for it and swaps its bytes into
    // buffer (which holds `largest` bytes), or throws what reading it threw. Otherwise stops
    // reading ahead and gives nothing.
    std::optional<Stretch> Take(std::int64_t offset, std::int64_t count,
                                std::unique_ptr<char[]>& buffer);

    // Stops reading ahead, waiting for a read under way.
    void Settle();

private:
    struct Waiting {
        Stretch stretch;
        std::unique_ptr<char[]> bytes;
        bool read = false; // false while it is being read
        std::exception_ptr failure;
    };

    void Run();
    // With the lock held: ends the reading on, waits for a read under way and drops every
    // stretch waiting.
    void Stop(std::unique_lock<std::mutex>& lock);

    platform::fs::File& file_;
    const std::int64_t fileLength_;
    const std::size_t largest_;
    const std::size_t overlap_;
    std::mutex mutex_;
    std::condition_variable changed_;
    // In file order; only the last one can be under way. Its bytes are written by the thread
    // alone until it is read.
    std::deque<Waiting> waiting_;
    std::vector<std::unique_ptr<char[]>> free_; // buffers of `largest` bytes to read into
    bool reading_ = false;                      // a read is under way
    bool goesOn_ = false;                       // the thread reads on from next_
    std::int64_t next_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace ipoddb
