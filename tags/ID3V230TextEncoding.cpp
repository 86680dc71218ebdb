/*
 * Converts texts between UTF-8 and the stored form of ID3v2.3 frames. DecodeFrameText reads a text
 * by its encoding byte, and SplitAtFirstNul cuts a terminated text from the bytes after it.
 * EncodingFor picks the encoding that EncodeFrameText and NulOf then write in. A text stays
 * single-byte only when each of its characters passes through the ANSI code page as the same byte
 * value.
 */
#include "tags/ID3V230TextEncoding.h"

#include "platform/text/CodePage.h"
#include "platform/text/Utf8.h"

namespace tags {
namespace {

// Exchanges each byte pair so that big-endian UTF-16 can go through the little-endian decoder; an
// odd last byte stays where it is.
std::string SwapPairs(std::string_view bytes) {
    std::string swapped(bytes);
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) {
        std::swap(swapped[i], swapped[i + 1]);
    }
    return swapped;
}

// Below 0x80 the code page is not asked. 0x80 to 0x9F and anything above 0xFF never count. For
// 0xA0 to 0xFF the code page decides: U+00E9 passes only if ToAnsi gives the single byte 0xE9.
bool SameByteInAnsi(char32_t cp) {
    if (cp < 0x80) {
        return true;
    }
    if (cp < 0xA0 || cp > 0xFF) {
        return false;
    }
    std::string one;
    platform::text::AppendUtf8(one, cp);
    const auto bytes = platform::text::ToAnsi(one);
    return bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) == cp;
}

} // namespace

std::string DecodeFrameText(std::uint8_t encoding, std::string_view bytes) {
    if (encoding != kEncodingUtf16) {
        return platform::text::FromAnsi(bytes);
    }
    bool bigEndian = false;
    // FE FF sets big-endian; FF FE or no mark leaves little-endian. Only a recognized mark is
    // removed.
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
        bigEndian = true;
        bytes.remove_prefix(2);
    } else if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        bytes.remove_prefix(2);
    }
    // Only an even-length rest ending in 00 00 loses one terminator; an odd-length rest keeps all
    // its bytes.
    if (bytes.size() >= 2 && bytes.size() % 2 == 0 && bytes[bytes.size() - 1] == '\0' &&
        bytes[bytes.size() - 2] == '\0') {
        bytes.remove_suffix(2);
    }
    return bigEndian ? platform::text::FromUtf16Le(SwapPairs(bytes))
                     : platform::text::FromUtf16Le(bytes);
}

std::optional<std::pair<std::string_view, std::string_view>>
SplitAtFirstNul(std::uint8_t encoding, std::string_view bytes) {
    if (encoding == kEncodingUtf16) {
        // The NUL must start at an even offset. In 41 00 00 4E the pairs checked are bytes 0–1 and
        // 2–3, so no split is found.
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            if (bytes[i] == '\0' && bytes[i + 1] == '\0') {
                return std::pair{bytes.substr(0, i), bytes.substr(i + 2)};
            }
        }
        return std::nullopt;
    }
    const auto at = bytes.find('\0');
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{bytes.substr(0, at), bytes.substr(at + 1)};
}

std::uint8_t EncodingFor(std::string_view utf8) {
    std::size_t pos = 0;
    // DecodeUtf8 advances pos itself. The first character that fails decides, and an empty text
    // gets encoding 0.
    while (pos < utf8.size()) {
        if (!SameByteInAnsi(platform::text::DecodeUtf8(utf8, pos))) {
            return kEncodingUtf16;
        }
    }
    return kEncodingSingleByte;
}

std::string EncodeFrameText(std::uint8_t encoding, std::string_view utf8) {
    if (encoding == kEncodingUtf16) {
        // The FF FE mark lets DecodeFrameText read the text back as little-endian.
        return "\xFF\xFE" + platform::text::ToUtf16Le(utf8);
    }
    return platform::text::ToAnsi(utf8);
}

std::string NulOf(std::uint8_t encoding) {
    return std::string(encoding == kEncodingUtf16 ? 2 : 1, '\0');
}

} // namespace tags
