#pragma once
// Passes a search reply through a temporary file of the program's own and reads it back as
// a sequence of comma- and line-separated items.
#include <string>
#include <string_view>

namespace mainwindow {

// Writes text (as ANSI code page bytes, nothing added) into a fresh, uniquely named file in
// the user's temporary folder ($TMPDIR, else /tmp), reads it back item by item and returns
// the items joined with nothing between them, as UTF-8:
//   - an item ends at a comma or a line end (CR, LF, CR LF), which belong to no item;
//   - blanks at the start of an item are skipped;
//   - an item that then starts with a double quote runs to the next double quote, the quotes
//     dropped and any comma or line end between them kept; what follows the closing quote,
//     up to the next comma or line end, belongs to the same item as it stands.
// No other file is looked at or touched and the file never outlives the call. Any failure
// gives the empty text.
std::string ReadBackThroughTempFile(std::string_view text);

// The item reading alone, on the bytes as they stand in the file.
std::string JoinItems(std::string_view bytes);

} // namespace mainwindow
