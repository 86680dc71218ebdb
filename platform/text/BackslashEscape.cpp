/*
 * Escapes backslashes and the three line-breaking control bytes so that a text fits in one field
 * of one line.
 */
#include "platform/text/BackslashEscape.h"

namespace platform::text {

// Unlike the registry store's quoting, quotes and other control bytes are left as they are.
std::string BackslashEscaped(std::string_view s) {
    std::string out;
    for (const char c : s) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace platform::text
