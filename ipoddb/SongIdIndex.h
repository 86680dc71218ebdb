#pragma once
// Finds the slot of a song by its ID among the songs read from a file: the lowest slot that
// holds the ID.
#include <cstdint>
#include <utility>
#include <vector>

namespace ipoddb {

class SongIdIndex {
public:
    // Songs are added in slot order, before the first Find.
    void Add(std::int32_t id, std::int32_t slot) { songs_.emplace_back(id, slot); }
    // The lowest slot of a song with the ID; 0 when no song has it.
    std::int32_t Find(std::int32_t id);

private:
    void Build();

    // (ID, slot) of each song; sorted by the first Find unless the table below is used.
    std::vector<std::pair<std::int32_t, std::int32_t>> songs_;
    // When the IDs are all small positive numbers: by ID, its lowest slot + 1, or 0.
    std::vector<std::int32_t> table_;
    bool built_ = false;
};

} // namespace ipoddb
