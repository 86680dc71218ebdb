#pragma once
// Registered command lines ("\"/opt/orvane/quarnel\" %1") and what they run.
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

// Splits a command line the way Windows programs split theirs: blanks and tabs separate
// arguments; double quotes group; the program (first word) takes everything between its
// quotes as it stands, but for "" inside quotes, which is one quote of the path (a folder
// name may hold one here); in the arguments 2n backslashes before a quote give n backslashes
// and the quote groups, 2n+1 give n backslashes and a literal quote, "" inside quotes is
// a literal quote, and other backslashes are literal.
std::vector<std::string> SplitCommandLine(std::string_view line);

// A program's path as the first word of a command line: in double quotes, a quote of the path
// doubled. SplitCommandLine gives the path back whatever it holds.
std::string QuotedProgram(std::string_view program);

// The program and arguments to start for an address: every %1 in the arguments (never in
// the program) becomes the address, which stays inside its one argument. Empty when the
// command line names no program.
std::vector<std::string> ExpandCommand(std::string_view commandLine, std::string_view address);

} // namespace platform::registry
