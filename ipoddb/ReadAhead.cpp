#include "ipoddb/ReadAhead.h"

#include <utility>

namespace ipoddb {

ReadAhead::ReadAhead(platform::fs::File& file, std::size_t largest)
    : file_(file), buffer_(largest) {
    thread_ = std::thread([this] { Run(); });
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReadAhead::Begin(Stretch stretch) {
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return state_ != State::Asked; });
        stretch_ = stretch;
        failure_ = nullptr;
        state_ = State::Asked;
    }
    changed_.notify_all();
}

std::optional<ReadAhead::Stretch> ReadAhead::Take(std::int64_t offset, std::int64_t count,
                                                  std::vector<char>& buffer) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::Asked; });
    if (state_ != State::Ready) {
        return std::nullopt;
    }
    const bool holds =
        offset >= stretch_.start && count >= 0 &&
        static_cast<std::uint64_t>(offset - stretch_.start) + static_cast<std::uint64_t>(count) <=
            stretch_.length;
    if (!holds) {
        return std::nullopt; // kept until the next Begin, in case the reading comes back
    }
    state_ = State::Idle;
    if (failure_) {
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
    buffer.swap(buffer_);
    return stretch_;
}

void ReadAhead::Settle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::Asked; });
}

void ReadAhead::Run() {
    for (;;) {
        Stretch stretch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stop_ || state_ == State::Asked; });
            if (stop_) {
                return;
            }
            stretch = stretch_;
        }
        std::exception_ptr failure;
        try {
            file_.ReadAt(stretch.start, buffer_.data(), stretch.length);
        } catch (...) {
            failure = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            failure_ = failure;
            state_ = State::Ready;
        }
        changed_.notify_all();
    }
}

} // namespace ipoddb
