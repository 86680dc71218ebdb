#pragma once
// Runs a piece of a test in a child process of its own: for what cannot be undone in the test's
// own process (a seccomp filter, a mount namespace). The child starts as a copy of the test at
// that point, runs the work and ends; only the text the work returns comes back.
#include <functional>
#include <string>

namespace testsupport {

// The prefix of a returned text that asks the test to skip, followed by the reason.
inline constexpr const char* kSkipInChild = "skip: ";

// Runs work in a forked child and returns the text it returned; when the child dies first, what
// became of it ("the child ended by signal 9", say). Call it while the test process runs no other
// thread, as a fork copies only the calling one.
std::string RunInChild(const std::function<std::string()>& work);

} // namespace testsupport
