#pragma once
// Lyrics as a contact card for iPods without Notes: the conversion of the lyrics text to one
// line, its cut into the card's twelve parts and the card file below "\contacts\lyrics\".
#include <array>
#include <cstddef>
#include <string>

namespace mainwindow {

inline constexpr std::size_t CardPartCount = 12;
inline constexpr std::size_t CardPartLength = 1900; // characters
using CardParts = std::array<std::string, CardPartCount>;

// The lyrics text as one line: first cleaned (CleanLyricText: control characters gone, every
// line end CR LF), then each carriage return becomes the two characters backslash and n,
// "&amp;" is unescaped, line feeds are removed, the code page's 194 character is removed and
// its 146 character made into an apostrophe.
std::string ConvertLyricsForContacts(const std::string& text);

// Piece k of the card holds the characters 1900*(k-1)+1 to 1900*k of the text (characters, not
// bytes); parts past the end are empty, characters past the 22,800th are dropped.
CardParts SplitIntoCardParts(const std::string& text);

// Writes the card "<title>.vcf" in the artist's folder below the Contacts lyrics root (folders
// made beforehand by EnsureLyricsFolder), replacing a card of that name. The file is written
// beside its place and takes its name only when complete. Throws platform::Failure when it
// cannot be written; the old card, if any, then stays as it was.
void WriteLyricsCard(const std::string& artist, const std::string& title, const CardParts& parts);

// The bytes of a card (code page, 17 lines ended by CR LF), as WriteLyricsCard writes them.
// Every field stays on its line: control characters of artist and title, and any CR or LF in a
// part, become blanks.
std::string LyricsCardBytes(const std::string& artist, const std::string& title,
                            const CardParts& parts);

} // namespace mainwindow
