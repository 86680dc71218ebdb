#pragma once
// Backslash escapes for texts written into line- and tab-separated files.
#include <string>
#include <string_view>

namespace platform::text {

// s with '\\' doubled and line feed, carriage return and tab written as "\n", "\r" and "\t";
// every other byte stays as it is.
std::string BackslashEscaped(std::string_view s);

} // namespace platform::text
