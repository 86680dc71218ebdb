/*
 * Checks the Notes path for lyrics. ConvertLyricsForNotes turns a lyric into CR LF lines,
 * ListenLink builds the line that plays a song, and WriteLyricsNote writes the note file in the
 * code page. A note holds a <title> line, an Artist line and a Title line, then the link only when
 * asked for, then an empty line, the lyrics and the disclaimer, each ended by CR LF. The artist's
 * folder must exist before a write, and a note whose name differs only in letter case is replaced
 * rather than duplicated.
 */
#include "mainwindow/LyricsNote.h"

#include "HostileFields.h"
#include "IPodFoldersFixture.h"

#include "mainwindow/IPodFolders.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace mainwindow;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

namespace fs = std::filesystem;

const std::string kDisclaimer = LyricsDisclaimer;

// ---- ConvertLyricsForNotes ----

struct ConvertCase {
    // This becomes the gtest name of its case, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    std::string text;
    std::string expected;
};

class NotesConversion : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(NotesConversion, convertLyricsForNotes_text_givesExpected) {
    EXPECT_EQ(ConvertLyricsForNotes(GetParam().text), GetParam().expected);
}

// Each lone CR or LF is a line end of its own, so LF CR and CR CR LF each make two. Two break tags
// in a row make one line end, "<br />" makes one, and "<BR>" stays as text. A break tag followed
// by a line end is kept but comes after the CR LF. Paragraph tags go in either case, and DEL stays
// while the C0 controls go.
INSTANTIATE_TEST_SUITE_P(
    Texts, NotesConversion,
    ::testing::Values(ConvertCase{"crlfLines", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
                      ConvertCase{"blankLineStays", "one\r\n\r\ntwo", "one\r\n\r\ntwo"},
                      // A lone LF and a lone CR are each a line end of their own.
                      ConvertCase{"loneLfIsLineEnd", "one\ntwo\n", "one\r\ntwo\r\n"},
                      ConvertCase{"loneCrIsLineEnd", "one\rtwo\r", "one\r\ntwo\r\n"},
                      ConvertCase{"twoLfMakeBlankLine", "one\n\ntwo", "one\r\n\r\ntwo"},
                      ConvertCase{"lfCrAreTwoLineEnds", "one\n\rtwo", "one\r\n\r\ntwo"},
                      ConvertCase{"crCrLfAreTwoLineEnds", "one\r\r\ntwo", "one\r\n\r\ntwo"},
                      ConvertCase{"breakTagPair", "one<br><br>two", "one\r\ntwo"},
                      // A break tag before a line end stays, as before a CR LF.
                      ConvertCase{"breakTagBeforeLf", "one<br>\ntwo", "one\r\n<br>two"},
                      ConvertCase{"breakTagBeforeCrLf", "one<br>\r\ntwo", "one\r\n<br>two"},
                      // Control characters that would cut or hide the text go; TAB stays.
                      ConvertCase{"nulRemoved", std::string("one\0two", 7), "onetwo"},
                      ConvertCase{"controlsRemovedTabKept", "a\x01\x08\tb\x0B\x0C\x1B\x1F\x7F",
                                  "a\tb\x7F"},
                      ConvertCase{"selfClosingBreak", "one<br />two", "one\r\ntwo"},
                      ConvertCase{"capitalBreakUnchanged", "one<BR>two", "one<BR>two"},
                      ConvertCase{"paragraphTagsRemoved", "<P>a</P><p>b</p>", "ab"},
                      ConvertCase{"ampersandOnce", "Rock &amp; Roll", "Rock & Roll"},
                      ConvertCase{"doubleEscapedAmpersand", "&amp;amp;", "&amp;"},
                      // U+00C2 is code 194 of Windows-1252, U+2019 code 146.
                      ConvertCase{"code194Removed", "a\xC3\x82\xC2\xA0z", "a\xC2\xA0z"},
                      ConvertCase{"code146IsApostrophe", "don\xE2\x80\x99t", "don't"},
                      ConvertCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<ConvertCase>& param) { return param.param.name; });

// Artist and title go into the href exactly as given, so the slash, blank, ampersand and question
// mark all stay.
TEST(ListenLink, listenLink_artistAndTitle_keptAsTheyAre) {
    EXPECT_EQ(ListenLink("AC/DC", "Rock & Roll?"),
              "<a href=\"ipod:music?artist=AC/DC&song=Rock & Roll?\">Click here to listen to "
              "this song</a>");
}

// ---- The note file ----

class LyricsNoteFile : public testsupport::IPodFoldersTest {};

// file is relative to NotesRoot, and link asks for the listen line after the Title line.
struct NoteCase {
    const char* name;
    std::string artist;
    std::string title;
    std::string lyrics; // already converted
    bool link;
    fs::path file; // below the Notes lyrics root
    std::string bytes;
};

// Folder and file names keep UTF-8, while the note's text is in the code page: e-acute becomes
// 0xE9, the right quote becomes 0x92, and a character the code page lacks becomes '?'. The slash
// is dropped only from the folder name. An artist of "" or "..." gives no folder, so the note
// lands in the Notes root, and an empty title leaves only ".txt".
TEST_F(LyricsNoteFile, writeLyricsNote_table_bytesAndPlace) {
    const std::vector<NoteCase> cases = {
        {"plain", "Beyonc\xC3\xA9", "Halo", "Remember those walls\r\nI built", false,
         fs::path("Beyonc\xC3\xA9") / "Halo.txt",
         "<title>Halo</title>\r\n"  // line 1: the title in tags
         "Artist: Beyonc\xE9\r\n"   // line 2: the artist, e-acute as one code page byte
         "Title: Halo\r\n"          // line 3
         "\r\n"                     // an empty line
         "Remember those walls\r\n" // the lyrics, as many lines as they hold
         "I built\r\n" +
             kDisclaimer + "\r\n"}, // last line
        {"withListenLink", "AC/DC", "T.N.T.", "Oi don\xE2\x80\x99t", true,
         fs::path("ACDC") / "T.N.T.txt",
         "<title>T.N.T.</title>\r\n"
         "Artist: AC/DC\r\n"
         "Title: T.N.T.\r\n"
         "<a href=\"ipod:music?artist=AC/DC&song=T.N.T.\">Click here to listen to this "
         "song</a>\r\n" // line 4: batch notes only
         "\r\n"
         "Oi don\x92t\r\n" + // right single quote: code page byte 146
             kDisclaimer +
             "\r\n"},
        {"emptyEverything", "", "", "", false, ".txt",
         "<title></title>\r\n"
         "Artist: \r\n"
         "Title: \r\n"
         "\r\n"
         "\r\n" + // the empty body is one empty line
             kDisclaimer +
             "\r\n"},
        {"outsideCodePage", "...", "\xE6\x97\xA5", "\xE6\x97\xA5 x", false, "\xE6\x97\xA5.txt",
         "<title>?</title>\r\n"
         "Artist: ...\r\n"
         "Title: ?\r\n"
         "\r\n"
         "? x\r\n" +
             kDisclaimer + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case makes its artist folder first, because WriteLyricsNote does not create it, as
        // the last failure case shows.
        EnsureLyricsFolder(settings::DeliveryTarget::Notes, c.artist, "82df983");
        WriteLyricsNote(c.artist, c.title, c.lyrics, c.link);
        EXPECT_EQ(ReadBytes(NotesRoot() / c.file), c.bytes);
    }
}

// Lines ended by CR LF; a CR or LF anywhere else counts as a line end of its own.
std::size_t LineCount(const std::string& bytes) {
    const std::string joined = platform::text::Replace(bytes, "\r\n", "\n");
    return static_cast<std::size_t>(std::count(joined.begin(), joined.end(), '\n') +
                                    std::count(joined.begin(), joined.end(), '\r'));
}

// The 8 lines are the title tag, Artist, Title, the link, the empty line, "one", "two" and the
// disclaimer. The title tag, header lines and link all carry the one-line code page form of the
// hostile value.
TEST_F(LyricsNoteFile, writeLyricsNote_hostileArtistOrTitle_headerLinesStayOnePerField) {
    for (const auto& field : mainwindowtest::HostileFields()) {
        for (const bool inArtist : {true, false}) {
            SCOPED_TRACE(std::string(field.name) + (inArtist ? " in the artist" : " in the title"));
            const std::string artist = inArtist ? field.raw : "Artist";
            const std::string title = inArtist ? "Title" : field.raw;
            const std::string a = platform::text::ToAnsi(inArtist ? field.oneLine : "Artist");
            const std::string t = platform::text::ToAnsi(inArtist ? "Title" : field.oneLine);
            EnsureLyricsFolder(settings::DeliveryTarget::Notes, artist, "82983");
            WriteLyricsNote(artist, title, "one\r\ntwo", true);
            const std::string note = ReadBytes(platform::fs::Resolve(
                LyricsFilePath(settings::DeliveryTarget::Notes, artist, title, ".txt")));
            EXPECT_EQ(note, "<title>" + t +
                                "</title>\r\n"
                                "Artist: " +
                                a +
                                "\r\n"
                                "Title: " +
                                t +
                                "\r\n"
                                "<a href=\"ipod:music?artist=" +
                                a + "&song=" + t +
                                "\">Click here to listen to this song</a>\r\n"
                                "\r\n"
                                "one\r\ntwo\r\n" +
                                kDisclaimer + "\r\n");
            EXPECT_EQ(LineCount(note), 8u);
        }
    }
}

// 251 't' plus ".txt" make a 255-byte name. The second write must replace the first, and its text
// must be found in the file.
TEST_F(LyricsNoteFile, writeLyricsNote_fileNameOf255Bytes_isWritten) {
    const std::string title(251, 't'); // with ".txt": the longest name a folder entry can have
    EnsureLyricsFolder(settings::DeliveryTarget::Notes, "Artist", "82983");
    WriteLyricsNote("Artist", title, "old", false);
    WriteLyricsNote("Artist", title, "new", false);
    EXPECT_EQ(EntriesBelow(NotesRoot() / "Artist"), std::vector<std::string>{title + ".txt"});
    EXPECT_NE(ReadBytes(NotesRoot() / "Artist" / (title + ".txt")).find("\r\nnew\r\n"),
              std::string::npos);
}

// The second body is shorter, so matching the whole file shows that no tail of the first note is
// left.
TEST_F(LyricsNoteFile, writeLyricsNote_sameSongTwice_oneNoteWithSecondContent) {
    EnsureLyricsFolder(settings::DeliveryTarget::Notes, "Artist", "82df983");
    WriteLyricsNote("Artist", "Song", "first version, longer than the second", false);
    WriteLyricsNote("Artist", "Song", "second", false);
    EXPECT_EQ(EntriesBelow(NotesRoot() / "Artist"), std::vector<std::string>{"Song.txt"});
    EXPECT_EQ(ReadBytes(NotesRoot() / "Artist" / "Song.txt"),
              "<title>Song</title>\r\nArtist: Artist\r\nTitle: Song\r\n\r\nsecond\r\n" +
                  kDisclaimer + "\r\n");
}

// No folder is prepared here; the existing ARTIST folder is used, and the note is written over
// SONG.TXT under its existing spelling without a second folder or file appearing.
TEST_F(LyricsNoteFile, writeLyricsNote_existingNoteInOtherCase_isReplaced) {
    fs::create_directories(NotesRoot() / "ARTIST");
    WriteBytes(NotesRoot() / "ARTIST" / "SONG.TXT", "old");
    WriteLyricsNote("Artist", "Song", "new", false);
    EXPECT_EQ(EntriesBelow(NotesRoot()), (std::vector<std::string>{"ARTIST", "ARTIST/SONG.TXT"}));
    EXPECT_NE(ReadBytes(NotesRoot() / "ARTIST" / "SONG.TXT"), "old");
}

// Each case blocks the note in another way, and the write must throw and leave the iPod's files as
// they were.
TEST_F(LyricsNoteFile, writeLyricsNote_cannotBeWritten_throwsAndLeavesNoFile) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& root);
    };
    const std::vector<Case> cases = {
        // A folder stands where the note goes: the finished copy cannot take its name.
        {"folder at the note's place",
         [](const fs::path& root) { fs::create_directories(root / "Artist" / "Song.txt"); }},
        // A file stands where the artist's folder goes.
        {"file at the artist's place",
         [](const fs::path& root) {
             fs::create_directories(root);
             WriteBytes(root / "Artist", "x");
         }},
        // The artist's folder was never made.
        {"no artist folder", [](const fs::path& root) { fs::create_directories(root); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This starts every case from an empty Notes root.
        fs::remove_all(NotesRoot());
        c.prepare(NotesRoot());
        ExpectFailsAndLeavesIPodAsItWas([] { WriteLyricsNote("Artist", "Song", "lyrics", false); });
    }
}

} // namespace
