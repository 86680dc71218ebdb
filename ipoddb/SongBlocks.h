#pragma once
// Makes the songs of a song list in blocks, so that a long list costs a few allocations
// rather than one a song. Each song handed out shares the ownership of its whole block.
#include "ipoddb/clsSong.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace ipoddb {

class SongBlocks {
public:
    // A new empty song. At most `wanted` songs (this one included) are still to come, so a
    // block never holds more than the list can use; blocks grow from a few songs to
    // kLargestBlock as the list goes on.
    std::shared_ptr<clsSong> Next(std::int64_t wanted) {
        if (used_ == size_) {
            const std::int64_t grown =
                size_ == 0 ? kFirstBlock
                           : std::min(static_cast<std::int64_t>(size_) * 2, kLargestBlock);
            size_ = static_cast<std::size_t>(std::clamp<std::int64_t>(wanted, 1, grown));
            // Each song is made by its own constructor, which sets every field; nothing is
            // zeroed before.
            block_ = std::make_shared_for_overwrite<clsSong[]>(size_);
            used_ = 0;
        }
        return std::shared_ptr<clsSong>(block_, block_.get() + used_++);
    }

private:
    static constexpr std::int64_t kLargestBlock = 64;
    static constexpr std::int64_t kFirstBlock = 16;
    std::shared_ptr<clsSong[]> block_;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
};

} // namespace ipoddb
