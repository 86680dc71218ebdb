#pragma once
// Registers a URL scheme's handler with the desktop (XDG): a desktop entry for
// x-scheme-handler/<scheme> in $XDG_DATA_HOME/applications that runs the registered command
// with the address, and that entry as the default handler in $XDG_CONFIG_HOME/mimeapps.list.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::registry {

// A URL scheme as RFC 3986 allows it (a letter, then letters, digits, '+', '-', '.'), of at
// least two characters (one letter is a drive).
bool IsUrlScheme(std::string_view scheme);

// The Exec value of a desktop entry for a registered command line: the program and its
// arguments quoted and escaped as freedesktop.org desktop entries require, each argument "%1"
// replaced by the field code %u. Empty when the command line cannot be written as one (no
// program, or control characters).
std::string DesktopExecLine(std::string_view commandLine);

// The desktop entry's file name and text.
std::string DesktopFileName(std::string_view scheme);
std::string DesktopEntryText(std::string_view scheme, std::string_view commandLine);

// mimeapps.list text with mimeType=desktopFile in its [Default Applications] group (made
// when missing); every other line is kept as it was.
std::string WithDefaultApplication(std::string_view mimeapps, std::string_view mimeType,
                                   std::string_view desktopFile);

// Writes the desktop entry and makes it the scheme's default handler. Every failure is
// silent: the registration is a courtesy to the desktop, never a condition.
void RegisterSchemeHandler(std::string_view scheme, std::string_view commandLine);

} // namespace platform::registry
