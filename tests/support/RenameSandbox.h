#pragma once
// A sandbox that allows the plain rename but refuses renameat2, as some container runtimes' seccomp
// filters do. The filter cannot be lifted again: install it only in a child (support/InChild.h).
#include <string>

namespace testsupport {

// Makes every renameat2 of this process fail with err from now on; "" when done, else why not.
std::string RefuseRenameat2(int err);

} // namespace testsupport
