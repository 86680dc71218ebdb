#pragma once
// The desktop shell: opening an address, starting another program, and the
// previous-instance test.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Asks the desktop to "open" an address, without waiting for it; the result is ignored. An
// address whose scheme is registered in the registry store starts the registered command
// with the address in place of %1; any other goes to the user's default program (xdg-open).
// The address is passed as one argument, never through a shell.
void ShellOpen(const std::string& address);

// Starts a program with the given arguments, detached, without waiting. Returns false when
// the program is not there or cannot be started.
bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args);

// True when another copy of this program (same name) is already running for this user.
// The first call takes a lock that this process holds until it ends, so a copy that crashed
// never blocks the next start.
bool PreviousInstance(const std::string& programName);

// Test seam: the folder of the instance locks (default: the user's runtime folder).
void SetInstanceLockFolder(const std::filesystem::path& folder);

} // namespace platform
