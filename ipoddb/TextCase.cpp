/*
 * Folds each decoded code point to its small letter and compares the two texts one character at a
 * time; capitals of Latin, Latin-1, Latin Extended-A, Greek and Cyrillic fold, and every other
 * code point stays as it is.
 */
#include "ipoddb/TextCase.h"

#include "platform/text/Utf8.h"

namespace ipoddb {
namespace {

char32_t Fold(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
        return c + 32;
    }
    if (c >= 0x100 && c <= 0x17F) { // Latin Extended-A: pairs of capital and small letter
        if (c == 0x178) {
            return 0xFF;
        }
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        const bool pairs = oddCapitals || c <= 0x137 || (c >= 0x14A && c <= 0x177);
        // A capital sits on an even code point, or on an odd one within the oddCapitals ranges:
        // 0x100 becomes 0x101 and 0x139 becomes 0x13A, while 0x130 and 0x131 stay unchanged.
        if (pairs && c != 0x130 && c != 0x131 && ((c % 2 == 1) == oddCapitals)) {
            return c + 1;
        }
        return c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) { // Greek
        return c + 32;
    }
    if (c >= 0x410 && c <= 0x42F) { // Cyrillic
        return c + 32;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 80;
    }
    return c;
}

} // namespace

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (Fold(platform::text::DecodeUtf8(a, i)) != Fold(platform::text::DecodeUtf8(b, j))) {
            return false;
        }
    }
    // Equal only when both texts end together, so "ab" against "abc" is false.
    return i == a.size() && j == b.size();
}

} // namespace ipoddb
