/*
 * Checks Split, which cuts text at each whole occurrence of a separator of any length and keeps
 * empty pieces, and PieceAt, which throws platform::Failure number 9 for an index past the last
 * piece.
 */
#include "platform/text/Strings.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::text::PieceAt;
using platform::text::Split;

TEST(Strings, split_givesThePiecesBetweenSeparators) {
    struct Case {
        std::string text;
        std::string separator;
        std::vector<std::string> pieces;
    };
    // Empty text gives one empty piece, a trailing separator gives a trailing empty piece, and an
    // incomplete separator is not matched.
    const Case cases[] = {
        {"", "|", {""}},
        {"a", "|", {"a"}},
        {"a|b||c|", "|", {"a", "b", "", "c", ""}},
        {"x{::}y{::}", "{::}", {"x", "y", ""}},
        {"{::", "{::}", {"{::"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Split(c.text, c.separator), c.pieces) << c.text;
    }
}

TEST(Strings, pieceAt_pastTheLastPiece_failsWithSubscriptOutOfRange) {
    const auto pieces = Split("a|b", "|");
    EXPECT_EQ(PieceAt(pieces, 1), "b");
    try {
        PieceAt(pieces, 2);
        FAIL() << "no failure";
    } catch (const platform::Failure& failure) {
        EXPECT_EQ(failure.Number(), 9);
    }
}
