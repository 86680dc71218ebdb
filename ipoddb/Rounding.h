#pragma once
// Rounding of the database's numbers: to the nearest value, a tie going to the even one.
#include <cmath>
#include <cstdint>
#include <limits>

namespace ipoddb {

inline double RoundHalfEven(double v) {
    // The default floating-point rounding mode rounds ties to even.
    return std::nearbyint(v);
}

// num / den (den above 0) rounded to the nearest whole number, a tie to the even one: the
// same as RoundHalfEven(num / den) for the database's numbers, without the floating point.
constexpr std::int64_t DivideRoundHalfEven(std::int64_t num, std::int64_t den) {
    const std::int64_t magnitude = num < 0 ? -num : num;
    std::int64_t q = magnitude / den;
    const std::int64_t twiceRest = magnitude % den * 2;
    if (twiceRest > den || (twiceRest == den && q % 2 != 0)) {
        ++q;
    }
    return num < 0 ? -q : q;
}

// A whole number held in a Long; values beyond its range stop at its ends.
inline std::int32_t SaturateToLong(double v) {
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (!(v >= lo)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (v >= hi) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(v);
}

// An offset or length of the file held in a Long field.
inline std::int32_t SaturateToLong(std::int64_t v) {
    if (v < std::numeric_limits<std::int32_t>::min()) {
        return std::numeric_limits<std::int32_t>::min();
    }
    if (v > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(v);
}

// A running total of sizes in megabytes, rounded to a whole number at each step.
inline std::int32_t AddRoundedSize(std::int32_t total, float size) {
    return SaturateToLong(RoundHalfEven(static_cast<double>(total) + static_cast<double>(size)));
}

} // namespace ipoddb
