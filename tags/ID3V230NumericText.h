#pragma once
// Numbers written as text in tag frames (track numbers, picture types).
#include <cstdint>
#include <optional>
#include <string_view>

namespace tags {

// The value of a text that reads as a number: blanks around it, an optional sign, digits
// with an optional decimal point and an optional exponent. Empty for anything else.
std::optional<double> ReadNumericText(std::string_view text);

// The value rounded to a whole number, halves to the even neighbour; empty when the result
// lies outside 0 to 255.
std::optional<std::uint8_t> RoundToByte(double value);

} // namespace tags
