#pragma once
// Lyrics as a text note for the iPod's Notes feature: the conversion of the lyrics text, the
// link line of batch notes and the note file itself, below "\notes\Lyrics\".
#include <string>

namespace mainwindow {

// The lyrics text as a note shows it: first cleaned (CleanLyricText: control characters gone,
// every line end CR LF), then "&amp;" unescaped, paragraph tags removed, pairs of line breaks
// (a CR LF, "<br>" twice) and "<br />" made into CR LF, the code page's 194 character removed
// and its 146 character made into an apostrophe.
std::string ConvertLyricsForNotes(const std::string& text);

// The line that lets the iPod play the song: artist and title stand in it as they are, not
// URL-encoded, only with their control characters made blanks (OneLineField).
std::string ListenLink(const std::string& artist, const std::string& title);

// Writes the note "<title>.txt" in the artist's folder below the Notes lyrics root (folders
// made beforehand by EnsureLyricsFolder), replacing a note of that name. The file is written
// beside its place and takes its name only when complete. Throws platform::Failure when it
// cannot be written; the old note, if any, then stays as it was.
void WriteLyricsNote(const std::string& artist, const std::string& title,
                     const std::string& convertedLyrics, bool withListenLink);

// The bytes of a note (code page, CR LF line ends), as WriteLyricsNote writes them. Artist and
// title stay on their header lines: their control characters become blanks (OneLineField).
std::string LyricsNoteBytes(const std::string& artist, const std::string& title,
                            const std::string& convertedLyrics, bool withListenLink);

} // namespace mainwindow
