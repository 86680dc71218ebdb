#include "relay/LinkCommandLine.h"

#include <gtest/gtest.h>

using relay::CommandLineText;
using relay::ReadCommandLine;

TEST(LinkCommandLine, arguments_joinedByBlanksIntoOneLink) {
    EXPECT_EQ(CommandLineText({}), "");
    EXPECT_EQ(CommandLineText({R"(orvane:\\k3x -find)"}), R"(orvane:\\k3x -find)");
    // A browser that splits the address at its blank: the link is whole again.
    EXPECT_EQ(ReadCommandLine(CommandLineText({R"(orvane:\\k3x)", "-find"})).offer, "k3x -find");
    EXPECT_EQ(CommandLineText({"a", "", "b"}), "a  b");
}
