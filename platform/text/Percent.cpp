/*
 * Percent-encodes bytes, keeping only letters, digits and - _ . ~ as they are, and turns %HH
 * sequences back into bytes.
 */
#include "platform/text/Percent.h"

#include "platform/text/HexDigit.h"

namespace platform::text {
namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

} // namespace

std::string PercentEncode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            out += ch;
        } else {
            // Every other byte, including each byte of a UTF-8 character, becomes '%' and two
            // uppercase hex digits: a space gives "%20", and "é" gives "%C3%A9".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "a%2Fb" gives "a/b"; a '%' without two hex digits after it is copied as it is, so "100%"
        // and "%zz" pass through, and '+' stays '+'.
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace platform::text
