/*
 * Wraps a non-blocking socket so callers can read into the frame reader and send from a bounded
 * byte queue without blocking. ReadSome feeds reader_. Queue appends encoded frames to out_, whose
 * first sent_ bytes have already gone out. Flush advances sent_, and FlushUntil repeats Flush
 * between short polls until the queue is empty or the deadline passes.
 */
#include "platform/dde/Connection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <utility>

namespace platform::dde {

std::int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Connection::Connection(UniqueFd fd) : fd_(std::move(fd)) {}

void Connection::Close() {
    fd_.Reset();
}

// Each call does at most one successful recv of up to kReadChunk bytes and returns Data. It
// returns WouldBlock when nothing is waiting, and Closed on end of stream, on any other error or
// when the descriptor is already closed; EINTR retries.
Connection::ReadResult Connection::ReadSome() {
    if (!fd_.Valid()) {
        return ReadResult::Closed;
    }
    char buffer[kReadChunk];
    for (;;) {
        const auto n = ::recv(fd_.Get(), buffer, sizeof buffer, 0);
        if (n > 0) {
            reader_.Append(buffer, static_cast<std::size_t>(n));
            return ReadResult::Data;
        }
        if (n == 0) {
            return ReadResult::Closed;
        }
        if (errno == EINTR) {
            continue;
        }
        return errno == EAGAIN || errno == EWOULDBLOCK ? ReadResult::WouldBlock
                                                       : ReadResult::Closed;
    }
}

bool Connection::Queue(const Message& message) {
    const std::string frame = EncodeFrame(message);
    // The already-sent prefix is dropped before the bound check, so only unsent bytes count
    // against kMaxPendingBytes.
    if (sent_ > 0) {
        out_.erase(0, sent_);
        sent_ = 0;
    }
    if (out_.size() + frame.size() > kMaxPendingBytes) {
        return false;
    }
    out_ += frame;
    return true;
}

bool Connection::Flush() {
    while (fd_.Valid() && sent_ < out_.size()) {
        const auto n = ::send(fd_.Get(), out_.data() + sent_, out_.size() - sent_, MSG_NOSIGNAL);
        if (n > 0) {
            sent_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        return false;
    }
    if (sent_ == out_.size()) {
        out_.clear();
        sent_ = 0;
    }
    return fd_.Valid();
}

bool Connection::FlushUntil(std::int64_t deadlineMs) {
    for (;;) {
        if (!Flush()) {
            return false;
        }
        if (!HasPending()) {
            return true;
        }
        const auto left = deadlineMs - SteadyMs();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd_.Get(), POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 100)));
    }
}

void Connection::WaitReadable(int timeoutMs) const {
    if (!fd_.Valid() || timeoutMs <= 0) {
        return;
    }
    pollfd p{fd_.Get(), POLLIN, 0};
    ::poll(&p, 1, timeoutMs);
}

} // namespace platform::dde
