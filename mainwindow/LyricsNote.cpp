/*
 * Builds a lyrics note from the lyrics text. ConvertLyricsForNotes turns its line breaks and tags
 * into CR LF lines, and LyricsNoteBytes puts the converted text under a header of title, artist
 * and an optional listen link, ending with the disclaimer. WriteLyricsNote writes those bytes
 * through ReplaceProgramFile at the Notes path that LyricsFilePath gives.
 */
#include "mainwindow/LyricsNote.h"

#include "mainwindow/IPodFolders.h"
#include "mainwindow/LyricText.h"
#include "mainwindow/OneLineField.h"
#include "platform/fs/FileReplacement.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

namespace mainwindow {
namespace {

constexpr const char* kLineEnd = "\r\n";

} // namespace

std::string ConvertLyricsForNotes(const std::string& text) {
    using platform::text::FromAnsi;
    using platform::text::Replace;
    // Cleaning first turns every line end into CR LF, so each one later becomes "<br><br>" and
    // then a single CR LF again. A "<br>" already in the text can pair with half of it:
    // "a<br>\r\nb" becomes "a<br><br><br>b", then "a\r\n<br>b".
    std::string s = UnescapeAmpersands(CleanLyricText(text));
    // Only these four exact spellings are removed; any other tag stays in the text.
    for (const char* tag : {"<P>", "</P>", "<p>", "</p>"}) {
        s = Replace(s, tag, "");
    }
    s = Replace(s, "\n", "<br>");
    s = Replace(s, "\r", "<br>");
    // This is one pass from the left, so of three "<br>" in a row only the first two become CR LF.
    s = Replace(s, "<br><br>", kLineEnd);
    s = Replace(s, "<br />", kLineEnd);
    s = Replace(s, FromAnsi("\xC2"), "");
    s = Replace(s, FromAnsi("\x92"), "'");
    return s;
}

std::string ListenLink(const std::string& artist, const std::string& title) {
    return "<a href=\"ipod:music?artist=" + OneLineField(artist) + "&song=" + OneLineField(title) +
           "\">Click here to listen to this song</a>";
}

std::string LyricsNoteBytes(const std::string& artist, const std::string& title,
                            const std::string& convertedLyrics, bool withListenLink) {
    // The header's fields stay on their lines; the lyrics keep their own line ends.
    const std::string artistLine = OneLineField(artist);
    // The cleaned title serves the <title> line, the Title line and the link alike.
    const std::string titleLine = OneLineField(title);
    std::string note;
    note += "<title>" + titleLine + "</title>" + kLineEnd;
    note += "Artist: " + artistLine + kLineEnd;
    note += "Title: " + titleLine + kLineEnd;
    if (withListenLink) {
        note += ListenLink(artistLine, titleLine) + kLineEnd;
    }
    // A blank line separates the header from the lyrics.
    note += kLineEnd;
    // The lyrics go in as given and are not passed through OneLineField, so their CR LF line ends
    // stay.
    note += convertedLyrics + kLineEnd;
    note += std::string(LyricsDisclaimer) + kLineEnd;
    // The note is converted to the code page as a whole, after it is complete.
    return platform::text::ToAnsi(note);
}

void WriteLyricsNote(const std::string& artist, const std::string& title,
                     const std::string& convertedLyrics, bool withListenLink) {
    const std::string path = LyricsFilePath(settings::DeliveryTarget::Notes, artist, title, ".txt");
    platform::fs::ReplaceProgramFile(
        path, LyricsNoteBytes(artist, title, convertedLyrics, withListenLink));
}

} // namespace mainwindow
