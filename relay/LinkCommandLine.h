#pragma once
// What the relay's command line asks of it. The desktop starts the relay with the clicked
// address as its command line (the whole text after the program's name); only a text that
// holds the link marker is a link to hand over.
#include <optional>
#include <string>
#include <vector>

namespace relay {

// "orvane:" links are handed over only when they carry this marker.
inline constexpr const char* LinkMarker = "-find";
// The scheme prefix removed from a link before it is offered.
inline constexpr const char* LinkPrefix = "orvane:\\\\";

// The command line as one text: the arguments after the program's name, joined by blanks.
std::string CommandLineText(const std::vector<std::string>& arguments);

// True when the text holds a control character: a byte below 0x20, 0x7F, or a character of
// U+0080 to U+009F.
bool HasControlCharacter(const std::string& text);

struct LinkRequest {
    // The command line, its escapes decoded, holds the marker: a link was clicked and the
    // user is told so.
    bool clicked = false;
    // The text to offer to the main program: the decoded command line without any scheme
    // prefix. None when there is no link, or when the link holds a control character.
    std::optional<std::string> offer;
};

// Browsers hand the address over with percent escapes (a blank as %20): the link is taken
// as it was written, its escapes decoded.
LinkRequest ReadCommandLine(const std::string& commandLine);

} // namespace relay
