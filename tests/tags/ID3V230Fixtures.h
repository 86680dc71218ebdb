#pragma once
// Byte builders for ID3v2.3 test files. Every builder spells out the fields it writes, so a
// test can state exactly which bytes a file holds.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace id3fixtures {

// Four size bytes exactly as given.
inline std::string Bytes4(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    return {static_cast<char>(b0), static_cast<char>(b1), static_cast<char>(b2),
            static_cast<char>(b3)};
}

inline std::string Synchsafe(std::uint32_t v) {
    return Bytes4(static_cast<std::uint8_t>((v >> 21) & 0x7F),
                  static_cast<std::uint8_t>((v >> 14) & 0x7F),
                  static_cast<std::uint8_t>((v >> 7) & 0x7F), static_cast<std::uint8_t>(v & 0x7F));
}

inline std::string Plain(std::uint32_t v) {
    return Bytes4(static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                  static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
}

// A frame with its size bytes given literally: id (4), size (4), flags (2), data.
inline std::string RawFrame(std::string_view id, const std::string& sizeBytes,
                            const std::string& data, std::uint8_t flags0 = 0,
                            std::uint8_t flags1 = 0) {
    return std::string(id) + sizeBytes + static_cast<char>(flags0) + static_cast<char>(flags1) +
           data;
}

// A frame whose size field is synchsafe (the text frames, COMM, WXXX).
inline std::string SafeFrame(std::string_view id, const std::string& data,
                             std::uint8_t flags1 = 0) {
    return RawFrame(id, Synchsafe(static_cast<std::uint32_t>(data.size())), data, 0, flags1);
}

// A frame whose size field is plain (USLT, SYLT, APIC, and ids outside the layout).
inline std::string PlainFrame(std::string_view id, const std::string& data,
                              std::uint8_t flags1 = 0) {
    return RawFrame(id, Plain(static_cast<std::uint32_t>(data.size())), data, 0, flags1);
}

// Encoding byte 0 followed by the text.
inline std::string Text(std::string_view text) {
    return std::string(1, '\0') + std::string(text);
}

inline std::string Nul() {
    return std::string(1, '\0');
}

// APIC frame data: encoding byte 0, mime type, NUL, picture type, description, NUL, picture.
inline std::string ApicData(std::string_view mime, std::string_view description,
                            std::string_view picture, std::uint8_t type = 3) {
    return Nul() + std::string(mime) + Nul() + static_cast<char>(type) + std::string(description) +
           Nul() + std::string(picture);
}

// Tag header: "ID3", version, revision 0, flags, synchsafe size of what follows.
inline std::string Header(std::uint32_t size, std::uint8_t flags = 0, std::uint8_t version = 3) {
    return std::string("ID3") + static_cast<char>(version) + '\0' + static_cast<char>(flags) +
           Synchsafe(size);
}

// A whole tag around the given body (frames, padding, extended header).
inline std::string Tag(const std::string& body, std::uint8_t flags = 0) {
    return Header(static_cast<std::uint32_t>(body.size()), flags) + body;
}

// Audio bytes that are easy to recognise (an MPEG frame sync first).
inline std::string Audio(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    }
    if (n >= 2) {
        s[0] = '\xFF';
        s[1] = '\xFB';
    }
    return s;
}

// An ID3v1.1 block: "TAG", title 30, artist 30, album 30, year 4, comment 28, 0, track, genre.
inline std::string ID3v1Block(std::string_view title, std::uint8_t track, std::uint8_t genre) {
    auto field = [](std::string_view s, std::size_t n) {
        std::string f(s.substr(0, n));
        f.resize(n, '\0');
        return f;
    };
    return "TAG" + field(title, 30) + field("Artist", 30) + field("Album", 30) + field("1999", 4) +
           field("Comment", 28) + '\0' + static_cast<char>(track) + static_cast<char>(genre);
}

} // namespace id3fixtures
