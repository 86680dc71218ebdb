/*
 * Reads numbers written as text and fits them into a byte. ReadNumericText checks the shape
 * itself, then hands the unsigned rest to std::from_chars; RoundToByte range-checks the rounded
 * value.
 */
#include "tags/ID3V230NumericText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace tags {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

} // namespace

std::optional<double> ReadNumericText(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    // The sign is removed here and applied at the end, because from_chars does not accept a
    // leading '+'.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Shape check: digits [. digits] [e [sign] digits], at least one mantissa digit.
    std::size_t i = 0;
    std::size_t mantissaDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    // Digits on either side of the point count, so ".5" and "5." pass, while "." alone or "e5"
    // fail here.
    if (mantissaDigits == 0) {
        return std::nullopt;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        const std::size_t expStart = i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
        }
        // "1e" or "1e+" without exponent digits is rejected rather than read as 1.
        if (i == expStart) {
            return std::nullopt;
        }
    }
    // Anything left over, such as "12abc" or the inner blank of "1 2", rejects the whole text.
    if (i != text.size()) {
        return std::nullopt;
    }
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1e999" makes from_chars report result_out_of_range; isfinite is a second guard against
    // infinities.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<std::uint8_t> RoundToByte(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(value);
    // 254.5 rounds to 254 and passes, 255.5 rounds to 256 and is rejected, and -0.4 becomes -0.0,
    // which compares equal to 0.0 and passes.
    if (rounded < 0.0 || rounded > 255.0) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(rounded);
}

} // namespace tags
