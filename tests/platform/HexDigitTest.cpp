/*
 * Checks HexDigitValue on digits of both cases and on the characters just outside each digit
 * range: '/' and ':' around 0-9, '@' and 'G' around A-F, '`' and 'g' around a-f. It also checks
 * NUL and high bytes, each expecting -1.
 */
#include "platform/text/HexDigit.h"

#include <gtest/gtest.h>

#include <vector>

using platform::text::HexDigitValue;

TEST(HexDigit, hexDigitValue_digitsAndTheirNeighbours_valueOrMinusOne) {
    struct Case {
        char c;
        int value;
    };
    const std::vector<Case> cases = {
        {'0', 0},  {'9', 9},  {'a', 10},  {'f', 15},    {'A', 10},    {'F', 15}, {'c', 12},
        {'/', -1}, {':', -1}, {'`', -1},  {'g', -1},    {'@', -1},    {'G', -1}, {'x', -1},
        {'%', -1}, {' ', -1}, {'\0', -1}, {'\x80', -1}, {'\xFF', -1},
    };
    for (const auto& c : cases) {
        // int{c.c} prints the character's code, since NUL or a high byte would not print readably.
        EXPECT_EQ(HexDigitValue(c.c), c.value) << "character code " << int{c.c};
    }
}
