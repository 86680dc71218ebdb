#pragma once
// One end of a link conversation: a non-blocking stream socket with a frame reader and a
// bounded queue of bytes waiting to be sent.
#include "platform/UniqueFd.h"
#include "platform/dde/Frame.h"

#include <cstdint>
#include <string>

namespace platform::dde {

class Connection {
public:
    // Takes a connected, non-blocking socket.
    explicit Connection(UniqueFd fd);
    ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int Fd() const { return fd_.Get(); }
    bool IsOpen() const { return fd_.Valid(); }
    void Close();

    enum class ReadResult { Data, WouldBlock, Closed };
    // Reads one chunk of whatever has arrived into the frame reader.
    ReadResult ReadSome();
    FrameReader& Reader() { return reader_; }

    // Queues a message (throws platform::Failure when it is too big to send). Returns false
    // when the queue would grow past its bound (a peer that does not read).
    bool Queue(const Message& message);
    // Sends what the socket takes now; false when the connection failed.
    bool Flush();
    // Sends everything, waiting at most until the deadline (steady-clock ms); false when the
    // connection failed or the time ran out.
    bool FlushUntil(std::int64_t deadlineMs);
    bool HasPending() const { return sent_ < out_.size(); }

    // Waits until the socket has something to read or the time runs out.
    void WaitReadable(int timeoutMs) const;

    static constexpr std::size_t kReadChunk = 64 * 1024;
    static constexpr std::size_t kMaxPendingBytes = 4 * 1024 * 1024;

private:
    UniqueFd fd_;
    FrameReader reader_;
    std::string out_;
    std::size_t sent_ = 0;
};

// Milliseconds of the steady clock (real time, whatever clock the event loop uses).
std::int64_t SteadyMs();

} // namespace platform::dde
