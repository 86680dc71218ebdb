#pragma once
// The failures a control raises for a property set out of its range.
#include "platform/Failure.h"

namespace platform {

[[noreturn]] inline void InvalidIndex() {
    Fail(FailureKind::InvalidPropertyArrayIndex);
}
[[noreturn]] inline void InvalidValue() {
    Fail(FailureKind::InvalidPropertyValue);
}

} // namespace platform
