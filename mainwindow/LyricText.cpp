#include "mainwindow/LyricText.h"

#include "platform/text/Strings.h"

namespace mainwindow {

std::string CleanLyricText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i; // the LF of this CR LF
            }
        } else if (c == '\n') {
            out += "\r\n";
        } else if (c == '\t' || static_cast<unsigned char>(c) >= 0x20) {
            out += c; // bytes of multi-byte UTF-8 characters are all 0x80 or more
        }
    }
    return out;
}

std::string UnescapeAmpersands(const std::string& text) {
    return platform::text::Replace(text, "&amp;", "&");
}

} // namespace mainwindow
