#pragma once
// Texts in ID3v2.3 frames. The encoding byte before a text says how it is stored: 0 is one
// byte per character (ISO-8859-1 in ID3v2.3; this program has always read and written the
// ANSI code page there, which agrees with it for the characters it writes that way), 1 is
// UTF-16 that begins with a byte-order mark.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tags {

inline constexpr std::uint8_t kEncodingSingleByte = 0;
inline constexpr std::uint8_t kEncodingUtf16 = 1;

// A stored text as UTF-8. Encoding 1: UTF-16 after its byte-order mark (FF FE little-endian,
// FE FF big-endian, little-endian without one), one terminating NUL dropped. Any other
// encoding: one character per byte in the ANSI code page, taken whole.
std::string DecodeFrameText(std::uint8_t encoding, std::string_view bytes);

// The bytes before and after the first NUL of the encoding (for encoding 1 two zero bytes at
// an even offset, otherwise one zero byte); empty when there is none.
std::optional<std::pair<std::string_view, std::string_view>>
SplitAtFirstNul(std::uint8_t encoding, std::string_view bytes);

// The encoding a text is written in: 0 when every character is one of ISO-8859-1 that the
// ANSI code page stores as the same byte, 1 for any other text (typographic quotes, dashes,
// the euro sign, letters of other scripts), which readers of ISO-8859-1 would garble.
std::uint8_t EncodingFor(std::string_view utf8);
// The text stored in an encoding: 0 gives its bytes in the ANSI code page, 1 FF FE and UTF-16
// little-endian.
std::string EncodeFrameText(std::uint8_t encoding, std::string_view utf8);
// The terminator of a text in an encoding.
std::string NulOf(std::uint8_t encoding);

} // namespace tags
