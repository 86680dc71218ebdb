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

} // namespace ipoddb
