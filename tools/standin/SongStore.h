#pragma once
// The songs of the stand-in service: one file "<id>.song" per song in the data folder, UTF-8,
//   Artist: <artist>
//   Title: <title>
//   <empty line>
//   <lyrics, one line each>
// Values are kept as Windows-1252 bytes, the lyrics with CR LF line ends.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

struct Song {
    std::string id;
    std::string artist;
    std::string title;
    std::string lyrics;
};

class SongStore {
public:
    // Loads every "<id>.song" file of folder (ids of letters, digits, "-" and "_"); files
    // that cannot be read or lack the header are skipped with a line on stderr.
    explicit SongStore(const std::filesystem::path& folder);

    // Songs whose artist contains artist and whose title contains title, ignoring case
    // (Windows-1252 bytes), in id order.
    std::vector<const Song*> Search(std::string_view artist, std::string_view title) const;
    const Song* Find(std::string_view id) const;
    const std::vector<Song>& All() const { return songs_; }

private:
    std::vector<Song> songs_;
};

// UTF-8 to Windows-1252 bytes; characters it lacks become '?'.
std::string ToWindows1252(std::string_view utf8);
// Compares Windows-1252 texts ignoring the case of their letters.
bool ContainsNoCase(std::string_view haystack, std::string_view needle);
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace standin
