#pragma once
// What every target of a lyric (note, contact card, MP3 tag text) does first with the text that
// the lyrics service sent, before its own conversion: characters that would hide or cut text
// go, every line end becomes CR LF, and an escaped ampersand becomes a plain one.
#include <string>

namespace mainwindow {

// The text with every C0 control character (codes 0 to 31) removed except TAB, CR and LF, and
// every line end made CR LF: a CR LF stays, a lone LF and a lone CR each become CR LF. A text
// whose lines end in CR LF and that holds no other control character comes back unchanged.
std::string CleanLyricText(const std::string& text);

// Every "&amp;" made "&" in one pass from the left: "&amp;amp;" becomes "&amp;".
std::string UnescapeAmpersands(const std::string& text);

} // namespace mainwindow
