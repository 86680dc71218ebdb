#pragma once
// Tags as other tag editors and older versions of this program stored them, for the tests
// that hand files to the tag form: the old frames, and what the form must make of them.
#include "ID3V230Fixtures.h"

#include <map>
#include <string>
#include <vector>

namespace tagformfixtures {

using namespace id3fixtures;

// The lyric the tests hand over (CR LF lines, a typographic apostrophe, the disclaimer).
inline const std::string kLyric = "First line\r\nIt\xE2\x80\x99s the second\r\n\r\n"
                                  "Lyrics downloaded from the web using Orvane.";

// USLT as the form writes kLyric: encoding 1, "eng", empty description (FF FE 00 00), the
// lyric as UTF-16 with its byte-order mark; plain size.
inline std::string NewLyricFrame() {
    std::string utf16 = "\xFF\xFE";
    for (const char c : std::string("First line\r\nIt")) {
        utf16 += c;
        utf16 += '\0';
    }
    utf16 += std::string("\x19\x20", 2); // U+2019
    for (const char c : std::string("s the second\r\n\r\nLyrics downloaded from the web using "
                                    "Orvane.")) {
        utf16 += c;
        utf16 += '\0';
    }
    return PlainFrame("USLT", "\x01"
                              "eng" +
                                  std::string("\xFF\xFE\0\0", 4) + utf16);
}

// A text frame in UTF-16: encoding 1, FF FE, the characters little-endian, a terminator.
inline std::string Utf16Frame(std::string_view id, const std::u16string& text) {
    std::string data = "\x01\xFF\xFE";
    for (const char16_t c : text) {
        data += static_cast<char>(c & 0xFF);
        data += static_cast<char>(c >> 8);
    }
    data += std::string(2, '\0');
    return PlainFrame(id, data);
}

// An ID3v1.1 block field by field: "TAG", title 30, artist 30, album 30, year 4, then 30
// bytes of comment, zero byte and track as given, genre.
inline std::string V1Block(std::string_view title, std::string_view commentZeroTrack,
                           std::uint8_t genre) {
    auto field = [](std::string_view s, std::size_t n) {
        std::string f(s.substr(0, n));
        f.resize(n, '\0');
        return f;
    };
    return "TAG" + field(title, 30) + field("Artist", 30) + field("Album", 30) + "1999" +
           field(commentZeroTrack, 30) + static_cast<char>(genre);
}

struct StoredTagCase {
    const char* name;
    std::vector<std::string> frames;  // the old tag's frames, in order
    std::string padding;              // after the frames
    int oldLyric = -1;                // index of the frame the lyric replaces; -1: added
    std::map<int, std::string> other; // frames the form changes (index: new frame)
    std::string v1;                   // the old ID3v1.1 block, or none
    bool validV23 = true; // every old size field as ID3v2.3 gives it (readable elsewhere)
    int lyricAfter = -1;  // an added lyric follows this frame; -1: at the end
};

inline std::vector<StoredTagCase> StoredTagCases() {
    // A comment of 300 bytes with a plain size: encoding 0, "eng", description "Notes", NUL,
    // 291 bytes of text.
    const auto longComment =
        PlainFrame("COMM", Text("engNotes" + std::string(1, '\0') + std::string(291, 'c')));
    // A picture: encoding 0, "image/png", NUL, type 3, description "Cover", NUL, 200 bytes.
    const auto picture = PlainFrame("APIC", ApicData("image/png", "Cover", std::string(200, 'P')));
    // TXXX: encoding 0, description "MOOD", NUL, "calm"; flags 40 00 (file alter preservation).
    const auto txxx = RawFrame("TXXX", Plain(10), Text(std::string("MOOD\0calm", 9)), 0x40, 0);
    // PRIV: owner "own", NUL, two bytes; an id this program does not know.
    const auto priv = PlainFrame("PRIV", std::string("own\0\x01\x02", 6));
    // A comment in German with a description: encoding 0, "deu", "Info", NUL, "Gut".
    const auto germanComment = PlainFrame("COMM", Text(std::string("deuInfo\0Gut", 11)));
    // Synchronised lyrics: encoding 0, eng, ms, lyrics, no descriptor, "Hi" at 1000 ms.
    const auto sylt =
        PlainFrame("SYLT", std::string("\0eng\x02\x01\0Hi\0", 10) + Plain(1000) + "\x0A");
    // A link with a description: encoding 0, "Home", NUL, the URL.
    const auto link = PlainFrame("WXXX", Text(std::string("Home\0http://example.org", 23)));

    return {
        {"another editor's tag: UTF-16 title, long comment, TXXX before TYER, picture",
         {Utf16Frame("TIT2", u"Caf\u00e9 \u201cLive\u201d"), PlainFrame("TPE1", Text("Artist")),
          PlainFrame("TALB", Text("Album")), txxx, PlainFrame("TYER", Text("1999")),
          PlainFrame("TRCK", Text("3/12")), PlainFrame("TCON", Text("(17)")), longComment, picture,
          germanComment, sylt, link, priv, Utf16Frame("TPE2", u"Band")},
         std::string(64, '\0'),
         -1,
         {},
         // A 30-character comment (bytes 125 and 126 are text) and genre 200.
         V1Block("Song", "A comment of thirty characters", 200)},
        {"no track or year frame: none gained; 29-character comment kept",
         {PlainFrame("TIT2", Text("Song")), PlainFrame("TPE1", Text("Artist"))},
         "",
         -1,
         {},
         V1Block("Song", "A comment of twenty-nine char" + std::string(1, '\0'), 17)},
        {"old lyric in the middle is replaced in its place",
         {PlainFrame("TIT2", Text("Song")),
          PlainFrame("USLT", Text(std::string("eng\0Old lyric", 13))),
          PlainFrame("TALB", Text("Album"))},
         std::string(10, '\0'),
         1,
         {},
         ""},
        {"trailing blanks trimmed: only that frame changes",
         {PlainFrame("TIT2", Text("Song  ")), PlainFrame("TPE1", Text("Artist")),
          PlainFrame("TRCK", Text("03"))},
         "",
         -1,
         {{0, PlainFrame("TIT2", Text("Song"))}},
         ""},
        {"frames after an id the reader does not know",
         {PlainFrame("TIT2", Text("Song")), priv, PlainFrame("TPE1", Text("Artist  ")),
          PlainFrame("TRCK", Text("7"))},
         "",
         -1,
         {},
         ""},
        {"a tag an older version wrote: synchsafe sizes from 128 on become plain, flags kept",
         {SafeFrame("TIT2", Text(std::string(200, 't'))), SafeFrame("TPE1", Text("Artist")),
          // Copyright: synchsafe size 150 (00 00 01 16), flags 40 00.
          RawFrame("TCOP", Synchsafe(150), Text(std::string(149, 'c')), 0x40, 0),
          PlainFrame("USLT", Text(std::string("eng\0", 4) + std::string(300, 'l')))},
         "",
         3,
         {{0, PlainFrame("TIT2", Text(std::string(200, 't')))},
          {2, RawFrame("TCOP", Plain(150), Text(std::string(149, 'c')), 0x40, 0)}},
         "",
         false},
        {"a German lyric and a described English one kept; the new one after the last lyric",
         {PlainFrame("TIT2", Text("Song")),
          // Encoding 0, "deu", empty description, NUL, the lyric.
          PlainFrame("USLT", Text(std::string("deu\0Ein Lied", 12))),
          // Encoding 0, "eng", description "Album version", NUL, the lyric.
          PlainFrame("USLT", Text(std::string("engAlbum version\0Words", 22))),
          PlainFrame("TALB", Text("Album"))},
         std::string(16, '\0'),
         -1,
         {},
         "",
         true,
         2},
        {"the English undescribed lyric among others replaced in its place; short padding",
         {PlainFrame("TIT2", Text("Song")), PlainFrame("USLT", Text(std::string("deu\0Lied", 8))),
          // Encoding 1, "eng", empty description (FF FE 00 00), "Old" in UTF-16 with its BOM.
          PlainFrame("USLT", "\x01"
                             "eng" +
                                 std::string("\xFF\xFE\0\0\xFF\xFEO\0l\0d\0", 12)),
          PlainFrame("USLT", Text(std::string("engLive\0Live words", 18))),
          PlainFrame("TPE1", Text("Artist"))},
         // Seven zero bytes: too few for a frame header.
         std::string(7, '\0'),
         2,
         {},
         ""},
    };
}

// A damaged tag: the form writes nothing to its file.
struct DamagedTagCase {
    const char* name;
    std::string file; // the whole file
};

inline std::vector<DamagedTagCase> DamagedTagCases() {
    const auto audio = Audio(25'000);
    // Its title's trailing blanks would be trimmed by a rewrite of the block.
    const auto v1 = V1Block("Song  ", "Comment", 17);
    const auto title = PlainFrame("TIT2", Text("Song"));
    const auto artist = PlainFrame("TPE1", Text("Band"));
    const auto picture = PlainFrame("APIC", ApicData("image/png", "Cover", std::string(300, 'P')));
    // Frames and zero padding, 200 bytes in all.
    auto padded = title + artist;
    padded.resize(200, '\0');
    // The body up to the middle of the artist frame's text.
    const auto cut = (title + artist).substr(0, title.size() + 12);
    return {
        {"header size not synchsafe: 00 80 01 48 (masked 200, unmasked 2,097,352)",
         "ID3" + std::string("\x03\0\0", 3) + Bytes4(0x00, 0x80, 0x01, 0x48) + padded + audio + v1},
        {"a frame of size 0 after an unknown id, frames after it",
         Tag(title + PlainFrame("PRIV", std::string("own\0\x01", 5)) +
             RawFrame("TXXX", Plain(0), "") + artist + picture) +
             audio + v1},
        {"a known frame of size 0, a frame after it",
         Tag(title + RawFrame("TALB", Synchsafe(0), "") + artist + std::string(20, '\0')) + audio},
        {"bytes other than zeros after the padding",
         Tag(title + std::string(20, '\0') + "junk" + std::string(6, '\0')) + audio + v1},
        {"five bytes other than zeros after the last frame",
         Tag(title + artist + std::string("\0\0\x01\0\0", 5)) + audio},
        {"a frame running past the tag's declared end",
         Header(static_cast<std::uint32_t>(cut.size())) + title + artist + audio + v1},
    };
}

// The old file: the tag (frames, padding), audio, the ID3v1.1 block.
inline std::string OldFile(const StoredTagCase& c, const std::string& audio) {
    std::string body;
    for (const auto& f : c.frames) {
        body += f;
    }
    return Tag(body + c.padding) + audio + c.v1;
}

// The frames the new tag must hold, in order.
inline std::vector<std::string> ExpectedFrames(const StoredTagCase& c) {
    std::vector<std::string> frames;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        const int index = static_cast<int>(i);
        if (index == c.oldLyric) {
            frames.push_back(NewLyricFrame());
        } else if (c.other.count(index) != 0) {
            frames.push_back(c.other.at(index));
        } else {
            frames.push_back(c.frames[i]);
        }
    }
    if (c.oldLyric < 0) {
        const auto at = c.lyricAfter < 0 ? frames.end() : frames.begin() + c.lyricAfter + 1;
        frames.insert(at, NewLyricFrame());
    }
    return frames;
}

} // namespace tagformfixtures
