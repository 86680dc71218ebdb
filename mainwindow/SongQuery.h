#pragma once
// What identifies a song of the iPod song list in the sync selection, and what the batch
// search puts behind "&artist=": the encoded artist, "&songtitle=", the encoded title.
#include <string>

namespace mainwindow {

// The most songs the sync selection holds.
inline constexpr int SyncSelectionLimit = 15;

std::string SongQuery(const std::string& artist, const std::string& title);

} // namespace mainwindow
