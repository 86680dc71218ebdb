#pragma once
// The errors the database object gives its callers, with the numbers the program shows.
#include "platform/Failure.h"

namespace ipoddb {

inline constexpr int kOverflow = 6;
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kObjectNotSet = 91;

[[noreturn]] inline void ThrowSubscriptOutOfRange() {
    throw platform::Failure("Subscript out of range", kSubscriptOutOfRange);
}
[[noreturn]] inline void ThrowObjectNotSet() {
    throw platform::Failure("Object variable or With block variable not set", kObjectNotSet);
}
[[noreturn]] inline void ThrowOverflow() {
    throw platform::Failure("Overflow", kOverflow);
}

} // namespace ipoddb
