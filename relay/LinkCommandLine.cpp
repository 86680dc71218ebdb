/*
 * Joins the relay's arguments into one command-line text and decides from it whether a link was
 * clicked and which text to offer. Every check runs on the text after its percent escapes are
 * decoded.
 */
#include "relay/LinkCommandLine.h"

#include "platform/text/CodePage.h"
#include "platform/text/Percent.h"
#include "platform/text/Strings.h"

namespace relay {

std::string CommandLineText(const std::vector<std::string>& arguments) {
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            // A blank goes only between arguments: {"a", "b"} gives "a b", and no arguments give
            // "".
            text += ' ';
        }
        text += arguments[i];
    }
    return text;
}

bool HasControlCharacter(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
        // U+0080 to U+009F in UTF-8: 0xC2 followed by 0x80 to 0x9F.
        if (c == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F) {
                return true;
            }
        }
    }
    return false;
}

LinkRequest ReadCommandLine(const std::string& commandLine) {
    // Decoding comes first, so "%2Dfind" counts as the marker and an escaped "%0A" is caught as a
    // control character.
    const std::string decoded = platform::text::PercentDecode(commandLine);
    LinkRequest request;
    request.clicked = decoded.find(LinkMarker) != std::string::npos;
    if (request.clicked && !HasControlCharacter(decoded)) {
        // Every occurrence of the prefix is removed, not only a leading one, and the marker stays
        // in the offered text.
        request.offer = platform::text::Replace(decoded, LinkPrefix, "");
    }
    return request;
}

} // namespace relay
