#pragma once
// The data of the frames the writer builds (everything after the frame header). Texts are
// UTF-8; each frame stores its texts with the encoding EncodingFor gives (one byte per
// character where that is ISO-8859-1, otherwise UTF-16 with a byte-order mark).
#include <cstdint>
#include <string>
#include <string_view>

namespace tags {

// Encoding byte, then the text (no terminator).
std::string TextFrameData(std::string_view text);
// Encoding byte, language code (three bytes as stored), description, NUL, text.
std::string CommFrameData(std::string_view language, std::string_view description,
                          std::string_view text);
// Encoding byte, "eng", empty content descriptor, then the lyrics.
std::string UsltFrameData(std::string_view lyrics);
// 00 (encoding), 00 (empty description), then the URL in the ANSI code page.
std::string WxxxFrameData(std::string_view url);
// One SYLT entry: text (bytes), 00, plain 32-bit milliseconds, 0A.
std::string SyltEntry(std::string_view text, std::uint32_t milliseconds);
// 00, "eng", 02 (milliseconds), 01 (lyrics), 00 (empty descriptor), then the entries.
std::string SyltFrameData(std::string_view entries);
// An APIC frame's data up to its picture bytes: 00, "image/" and the subtype, 00, the picture
// type, the description (bytes), 00.
std::string ApicDataHead(std::string_view mimeSubtype, std::uint8_t pictureType,
                         std::string_view description);

} // namespace tags
