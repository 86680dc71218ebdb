#pragma once
// Byte fixtures of ID3v1.1 blocks for the tag tests.
#include <cstdint>
#include <string>

namespace id3v111fixtures {

// A text field of width bytes: text, then fill bytes (NUL or blank) up to the width.
inline std::string Field(const std::string& text, std::size_t width, char fill) {
    std::string f = text.substr(0, width);
    f.resize(width, fill);
    return f;
}

struct BlockFields {
    std::string title{};
    std::string artist{};
    std::string album{};
    std::string year{};
    std::string comment{};
    std::uint8_t track = 0;
    std::uint8_t genre = 255;
    char fill = '\0';
    std::string id = "TAG";
};

// The 128-byte block, field by field.
inline std::string Block(const BlockFields& b) {
    std::string block = b.id;              // 0: "TAG"
    block += Field(b.title, 30, b.fill);   // 3: title
    block += Field(b.artist, 30, b.fill);  // 33: artist
    block += Field(b.album, 30, b.fill);   // 63: album
    block += Field(b.year, 4, b.fill);     // 93: year
    block += Field(b.comment, 28, b.fill); // 97: comment
    block += '\0';                         // 125: zero
    block += static_cast<char>(b.track);   // 126: track
    block += static_cast<char>(b.genre);   // 127: genre
    return block;
}

// Stand-in audio bytes: lower-case letters, so never "TAG".
inline std::string Audio(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        s[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    }
    return s;
}

} // namespace id3v111fixtures
