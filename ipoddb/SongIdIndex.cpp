#include "ipoddb/SongIdIndex.h"

#include <algorithm>

namespace ipoddb {

void SongIdIndex::Build() {
    built_ = true;
    // IDs numbered from 1 with few gaps, as the database gives them, go into a table by ID;
    // it takes no more than a few bytes a song.
    const auto limit = static_cast<std::int64_t>(songs_.size()) * 2 + 64;
    const bool small = std::all_of(songs_.begin(), songs_.end(), [limit](const auto& song) {
        return song.first >= 1 && song.first <= limit;
    });
    if (small && !songs_.empty()) {
        const auto largest = std::max_element(songs_.begin(), songs_.end())->first;
        table_.assign(static_cast<std::size_t>(largest) + 1, 0);
        for (const auto& [id, slot] : songs_) {
            auto& entry = table_[static_cast<std::size_t>(id)];
            if (entry == 0) { // the songs come in slot order: the lowest slot stays
                entry = slot + 1;
            }
        }
        songs_ = {};
        return;
    }
    if (!std::is_sorted(songs_.begin(), songs_.end())) {
        std::sort(songs_.begin(), songs_.end());
    }
}

std::int32_t SongIdIndex::Find(std::int32_t id) {
    if (!built_) {
        Build();
    }
    if (!table_.empty()) {
        return id >= 1 && static_cast<std::size_t>(id) < table_.size()
                   ? std::max(table_[static_cast<std::size_t>(id)] - 1, 0)
                   : 0;
    }
    const auto it =
        std::lower_bound(songs_.begin(), songs_.end(), std::make_pair(id, std::int32_t{-1}));
    return it != songs_.end() && it->first == id ? it->second : 0;
}

} // namespace ipoddb
