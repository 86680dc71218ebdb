#include "platform/text/BackslashEscape.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::text::BackslashEscaped;

TEST(BackslashEscape, backslashEscaped_texts_breaksTabsAndBackslashesEscaped) {
    struct Case {
        const char* name;
        std::string text;
        std::string escaped;
    };
    const std::vector<Case> cases = {
        {"plain", "k3x -find", "k3x -find"},
        {"crlf", "one\r\ntwo", "one\\r\\ntwo"},
        {"tab", "a\tb", "a\\tb"},
        // A backslash followed by "n" stays apart from a real line feed.
        {"backslashBeforeLetter", "a\\nb", "a\\\\nb"},
        {"trailingBackslash", "a\\", "a\\\\"},
        // Other control bytes, quotes, NUL and UTF-8 bytes pass through unchanged.
        {"othersUnchanged", std::string("\"\x01\x7F\0\xC3\xA9", 6),
         std::string("\"\x01\x7F\0\xC3\xA9", 6)},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BackslashEscaped(c.text), c.escaped);
    }
}
