#pragma once
// A table of numbered slots holding shared records. Slots past the last one filled take no
// memory: a table can have as many slots as a file says while only the records actually
// made are held.
#include "platform/Failure.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ipoddb {

template <class Record> class SlotTable {
public:
    using Pointer = std::shared_ptr<Record>;

    // n empty slots.
    void Reset(std::int64_t n) {
        slots_ = n;
        held_.clear();
        held_.shrink_to_fit();
    }
    // n slots, keeping the records of the slots below n.
    void Resize(std::int64_t n) {
        slots_ = n;
        if (static_cast<std::int64_t>(held_.size()) > n) {
            held_.resize(static_cast<std::size_t>(n));
        }
    }
    std::int64_t Size() const { return slots_; }
    // Slots from this one on are all empty.
    std::int64_t HeldCount() const { return static_cast<std::int64_t>(held_.size()); }

    // The record of a slot, or null for an empty one; an index outside the table fails.
    const Pointer& At(std::int64_t index) const {
        static const Pointer none;
        Check(index);
        return index < static_cast<std::int64_t>(held_.size())
                   ? held_[static_cast<std::size_t>(index)]
                   : none;
    }
    // The slot itself, for filling; an index outside the table fails.
    Pointer& Slot(std::int64_t index) {
        Check(index);
        if (index == static_cast<std::int64_t>(held_.size())) {
            held_.emplace_back(); // the common case: the slots are filled in order
        } else if (index > static_cast<std::int64_t>(held_.size())) {
            held_.resize(static_cast<std::size_t>(index) + 1);
        }
        return held_[static_cast<std::size_t>(index)];
    }

private:
    void Check(std::int64_t index) const {
        if (index < 0 || index >= slots_) {
            platform::Fail(platform::FailureKind::SubscriptOutOfRange);
        }
    }
    std::int64_t slots_ = 0;
    std::vector<Pointer> held_;
};

} // namespace ipoddb
