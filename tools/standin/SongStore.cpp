/*
 * Loads "<id>.song" files from one folder into an id-sorted vector, converting their UTF-8 text to
 * Windows-1252 with iconv. It answers case-ignoring substring searches and exact id lookups over
 * that vector. Fold lowers ASCII letters and the accented capitals, so searches ignore case, and
 * hits come back in id order.
 */
#include "SongStore.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iconv.h>
#include <iostream>
#include <sstream>

namespace standin {
namespace {

bool ValidId(const std::string& id) {
    // Empty ids, or ids with any byte outside [A-Za-z0-9_-], are rejected, so "a b.song" is never
    // loaded.
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// Lower case of a Windows-1252 byte: ASCII letters and the accented capitals.
unsigned char Fold(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    // Bytes 0xC0..0xDE except 0xD7 move up by 0x20, the same distance as ASCII letters; e.g. 'A'
    // (0x41) becomes 0x61.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return static_cast<unsigned char>(c + 0x20);
    }
    return c;
}

std::string StripLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
        line.pop_back();
    }
    return line;
}

std::optional<Song> LoadSong(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Song song;
    song.id = file.stem().string();
    std::string line;
    // Header prefixes are case-sensitive and must come in this order. The value is everything
    // after the prefix, and any mismatch rejects the whole file.
    if (!std::getline(in, line) || (line = StripLineEnd(line)).rfind("Artist: ", 0) != 0) {
        return std::nullopt;
    }
    song.artist = ToWindows1252(line.substr(8));
    if (!std::getline(in, line) || (line = StripLineEnd(line)).rfind("Title: ", 0) != 0) {
        return std::nullopt;
    }
    song.title = ToWindows1252(line.substr(7));
    // The third line must be empty once CR/LF are stripped.
    if (!std::getline(in, line) || !StripLineEnd(line).empty()) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        lines.push_back(StripLineEnd(line));
    }
    // Trailing empty lines are dropped and the rest are joined by CR LF with none at the end, so
    // "a\n\nb\n\n" gives "a\r\n\r\nb".
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        song.lyrics += (i ? "\r\n" : "") + ToWindows1252(lines[i]);
    }
    return song;
}

} // namespace

std::string ToWindows1252(std::string_view utf8) {
    iconv_t cd = iconv_open("WINDOWS-1252//TRANSLIT", "UTF-8");
    // If the conversion cannot be opened, the text is returned unchanged as UTF-8.
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::string(utf8);
    }
    std::string out;
    std::string in(utf8);
    char* inp = in.data();
    std::size_t inLeft = in.size();
    char buffer[256];
    // E2BIG only means the 256-byte buffer filled; its bytes are appended and the loop continues.
    while (inLeft > 0) {
        char* outp = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            out += '?'; // a character the code page lacks, or a malformed byte
            // Skipping the lead byte and the 10xxxxxx continuation bytes after it turns one whole
            // UTF-8 character into a single '?'.
            ++inp;
            --inLeft;
            while (inLeft > 0 && (static_cast<unsigned char>(*inp) & 0xC0) == 0x80) {
                ++inp;
                --inLeft;
            }
        }
    }
    iconv_close(cd);
    return out;
}

bool ContainsNoCase(std::string_view haystack, std::string_view needle) {
    const auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                                [](char a, char b) { return Fold(a) == Fold(b); });
    // An empty needle matches any haystack, even an empty one, where std::search returns end.
    return it != haystack.end() || needle.empty();
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // Equal sizes plus containment forces a match at offset 0, giving case-ignoring equality.
    return a.size() == b.size() && ContainsNoCase(a, b);
}

SongStore::SongStore(const std::filesystem::path& folder) {
    std::error_code ec;
    // The error_code form does not throw; an unreadable folder yields no songs and is reported
    // after the loop.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const auto& path = entry.path();
        if (path.extension() != ".song" || !ValidId(path.stem().string())) {
            continue;
        }
        if (auto song = LoadSong(path)) {
            songs_.push_back(std::move(*song));
        } else {
            std::cerr << "skipped " << path.filename().string() << ": not a song file\n";
        }
    }
    if (ec) {
        std::cerr << "cannot read the data folder " << folder.string() << "\n";
    }
    // Sorting by id fixes the order of All and Search, whatever order the directory yields.
    std::sort(songs_.begin(), songs_.end(),
              [](const Song& a, const Song& b) { return a.id < b.id; });
}

std::vector<const Song*> SongStore::Search(std::string_view artist, std::string_view title) const {
    std::vector<const Song*> hits;
    for (const Song& song : songs_) {
        if (ContainsNoCase(song.artist, artist) && ContainsNoCase(song.title, title)) {
            hits.push_back(&song);
        }
    }
    return hits;
}

const Song* SongStore::Find(std::string_view id) const {
    for (const Song& song : songs_) {
        if (song.id == id) {
            return &song;
        }
    }
    return nullptr;
}

} // namespace standin
