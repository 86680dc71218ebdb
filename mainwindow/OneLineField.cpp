/*
 * Scans UTF-8 text byte by byte. Each single-byte control becomes one blank, and each two- or
 * three-byte control or separator becomes one blank while its remaining bytes are skipped.
 */
#include "mainwindow/OneLineField.h"

namespace mainwindow {

std::string OneLineField(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = [&](std::size_t k) {
            // Past the end, next gives 0, which matches none of the tests, so a sequence cut off
            // at the end is copied as it stands.
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
        };
        if (c < 0x20 || c == 0x7F) {
            out += ' ';
        } else if (c == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
            out += ' '; // U+0080 to U+009F
            i += 1;
        } else if (c == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
            out += ' '; // U+2028, U+2029
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace mainwindow
