/*
 * Reads a file ahead of its caller on a second thread, with every shared field guarded by one
 * mutex and woken through one condition variable. Run fills buffers taken from free_ and queues
 * them in waiting_. Take swaps a filled buffer with the caller's and puts the caller's back in
 * free_. A request that no coming stretch can hold, or a call to Settle, stops the thread before
 * the caller uses the file itself.
 */
#include "ipoddb/ReadAhead.h"

#include <algorithm>
#include <utility>

namespace ipoddb {

// overlap_ is held below largest so each stretch begins at least one byte past the one before;
// largest must be at least 1.
ReadAhead::ReadAhead(platform::fs::File& file, std::int64_t fileLength, std::size_t largest,
                     std::size_t overlap, std::size_t depth)
    : file_(file), fileLength_(fileLength), largest_(largest),
      overlap_(std::min(overlap, largest - 1)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(depth, 1); ++i) {
        free_.push_back(std::make_unique_for_overwrite<char[]>(largest));
    }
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

void ReadAhead::Begin(std::int64_t start) {
    {
        std::unique_lock lock(mutex_);
        Stop(lock);
        next_ = start;
        goesOn_ = start >= 0 && start < fileLength_;
    }
    changed_.notify_all();
}

std::optional<ReadAhead::Stretch> ReadAhead::Take(std::int64_t offset, std::int64_t count,
                                                  std::unique_ptr<char[]>& buffer) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (waiting_.empty()) {
            // Only the stretch to be read next can hold the bytes now.
            const bool coming =
                goesOn_ && offset >= next_ && offset < next_ + static_cast<std::int64_t>(largest_);
            // Example: with largest 4096 and next_ 8192, an offset of 10000 waits for that
            // stretch, while one of 13000 stops the reading.
            if (!coming) {
                Stop(lock);
                return std::nullopt;
            }
            changed_.wait(lock, [this] { return !waiting_.empty() || !goesOn_; });
            continue;
        }
        Waiting& first = waiting_.front();
        const bool holds = first.stretch.Holds(offset, count);
        // Bytes beyond the first stretch, yet not far beyond, lie in the next one.
        const bool further = !holds && offset >= first.stretch.start &&
                             offset < first.stretch.End() + static_cast<std::int64_t>(largest_);
        if (!holds && !further) {
            Stop(lock);
            return std::nullopt;
        }
        // Waits even for a stretch about to be dropped, as the thread may still be writing its
        // buffer. Example: with largest 4096 and overlap 64, offset 5000 lies past [0,4096), so
        // that stretch is dropped and the loop tries [4032,8128).
        changed_.wait(lock, [&first] { return first.read; });
        Waiting taken = std::move(waiting_.front());
        waiting_.pop_front();
        // A failed stretch that did not hold the bytes is dropped without a word; the thread
        // stopped reading on after the failure, so the next pass gives nothing.
        const bool take = holds && !taken.failure;
        if (take) {
            buffer.swap(taken.bytes);
        }
        free_.push_back(std::move(taken.bytes));
        changed_.notify_all();
        if (take) {
            return taken.stretch;
        }
        if (holds) {
            std::rethrow_exception(taken.failure);
        }
    }
}

void ReadAhead::Settle() {
    std::unique_lock lock(mutex_);
    Stop(lock);
}

void ReadAhead::Stop(std::unique_lock<std::mutex>& lock) {
    goesOn_ = false;
    // With goesOn_ cleared no new read starts; the one under way writes into a waiting buffer
    // outside the lock, so no buffer may move to free_ before it ends.
    changed_.wait(lock, [this] { return !reading_; });
    for (auto& stretch : waiting_) {
        free_.push_back(std::move(stretch.bytes));
    }
    waiting_.clear();
}

void ReadAhead::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stop_ || (goesOn_ && !free_.empty()); });
        if (stop_) {
            return;
        }
        Waiting& stretch = waiting_.emplace_back();
        stretch.stretch = {next_, static_cast<std::size_t>(std::min<std::int64_t>(
                                      static_cast<std::int64_t>(largest_), fileLength_ - next_))};
        stretch.bytes = std::move(free_.back());
        free_.pop_back();
        // Example: a 10000-byte file with largest 4096 and overlap 64 gives stretches at 0, 4032
        // and 8064, the last one 1936 bytes long.
        if (stretch.stretch.End() >= fileLength_) {
            goesOn_ = false; // the end of the file
        } else {
            next_ = stretch.stretch.End() - static_cast<std::int64_t>(overlap_);
        }
        reading_ = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            file_.ReadAt(stretch.stretch.start, stretch.bytes.get(), stretch.stretch.length);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        stretch.failure = failure;
        stretch.read = true;
        reading_ = false;
        if (failure) {
            goesOn_ = false; // what follows a failed read is read only when asked for
        }
        changed_.notify_all();
    }
}

} // namespace ipoddb
