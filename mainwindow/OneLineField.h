#pragma once
// A text that must stay on one line of a note or card header (an artist, a title): text from
// the lyrics service must not add lines of its own choosing to the file.
#include <string>

namespace mainwindow {

// The text with every control character (codes 0 to 31 and 127, CR and LF among them, the
// control characters U+0080 to U+009F) and the line and paragraph separators U+2028 and
// U+2029 replaced by a blank, one blank for each.
std::string OneLineField(const std::string& text);

} // namespace mainwindow
