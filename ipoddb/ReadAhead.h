#pragma once
// Reads the next stretch of a file on a thread of its own while the caller works through
// the stretch before it. One read is under way at a time, and the file is never used by
// both threads at once: the caller touches the file only once Take or Settle has come back.
#include "platform/fs/FileSystem.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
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
    };

    // Stretches hold at most `largest` bytes. Throws std::system_error when no thread can be
    // started.
    ReadAhead(platform::fs::File& file, std::size_t largest);
    // Waits for a read under way, then ends the thread.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Starts reading the stretch (inside the file, at most `largest` bytes); a stretch read
    // before and not taken is dropped.
    void Begin(Stretch stretch);

    // When the stretch begun last holds the count bytes from offset: waits for it and
    // swaps its bytes into buffer (which has room for `largest` bytes), or throws what
    // reading it threw. Otherwise waits for any read under way and gives nothing.
    std::optional<Stretch> Take(std::int64_t offset, std::int64_t count, std::vector<char>& buffer);

    // Waits for any read under way; its stretch can still be taken.
    void Settle();

private:
    enum class State { Idle, Asked, Ready };

    void Run();

    platform::fs::File& file_;
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Idle;
    bool stop_ = false;
    Stretch stretch_;
    // Written by the thread only while the state is Asked.
    std::vector<char> buffer_;
    std::exception_ptr failure_;
    std::thread thread_;
};

} // namespace ipoddb
