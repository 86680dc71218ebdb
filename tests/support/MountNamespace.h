#pragma once
// A mount namespace of the caller's own, for tests that mount: its mounts never reach the
// machine's and go with the namespace's last process, however the test ends.
#include <string>

namespace testsupport {

// Moves the calling thread into a new mount namespace, a copy of the one it was in, whose mounts
// propagate nowhere else; "" when done, else why not. unshare(CLONE_NEWNS) moves the calling
// thread only (it gets its own copy of the file system context), so it works while other threads
// run, and they stay where they were; threads and processes the caller starts afterwards share its
// namespace.
std::string EnterOwnMountNamespace();

} // namespace testsupport
