#pragma once
// Synchronised lyrics (SYLT): rendering a frame's data as text lines "[mm:ss]text", and
// taking such lines apart into entries for writing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tags {

// Minutes (at least two digits), ":", seconds (two digits): 83500 gives "01:23".
std::string FormatSyncTime(std::uint32_t milliseconds);

// Renders a whole SYLT frame's data (encoding byte first) as UTF-8 text, one "[mm:ss]text"
// per time stamp. Throws platform::Failure when the data end inside a field.
std::string ParseSyncLyrics(std::string_view data);

struct SyncLyricsEntry {
    std::string text; // as in the lines given (bytes)
    std::int64_t milliseconds = 0;
};

// "[mm:ss" -> milliseconds: minutes and seconds split at ':', each digits with blanks around
// them allowed; 0 when a part is missing or not a number.
std::int64_t ParseSyncTime(std::string_view timeText);

// The entries of lines separated by CR LF: every line that holds "]" gives one, its time
// between the first character and the first "]", its text after that "]". Empty when a line
// begins with "]" (the lines cannot be taken apart).
std::optional<std::vector<SyncLyricsEntry>> SyncLyricsEntries(std::string_view lines);

// Bytes the entries take in a frame: (text + 6) each, plus 6; 0 when they cannot be taken
// apart.
std::uint64_t GetSyncLyricsSize(std::string_view lines);

} // namespace tags
