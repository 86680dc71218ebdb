// The rules every target applies first to a lyric from the lyrics service: control characters
// removed, every line end made CR LF, "&amp;" unescaped once. The rules on their own, then a
// lyric from the service through the batch to each of the three targets, the note, card and
// tag bytes checked.
#include "mainwindow/LyricText.h"

#include "RawLyricsService.h"
#include "SongPageFixture.h"

#include "mainwindow/IPodFolders.h"
#include "mainwindow/LyricsNote.h"
#include "tags/clsID3V230Reader.h"
#include "tags/frmTagger.h"
#include "tools/demoipod/Mp3File.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace platform;
using namespace std::string_literals;
using mainwindow::orvaneFrm;

namespace {

// ---- The rules ----

TEST(LyricText, cleanLyricText_table_controlsGoLineEndsBecomeCrLf) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"crlf unchanged", "one\r\ntwo\r\n\r\n", "one\r\ntwo\r\n\r\n"},
        {"lone lf", "one\ntwo\n\n", "one\r\ntwo\r\n\r\n"},
        {"lone cr", "one\rtwo\r\r", "one\r\ntwo\r\n\r\n"},
        {"lf then cr: two line ends", "a\n\rb", "a\r\n\r\nb"},
        {"cr before crlf: two line ends", "a\r\r\nb", "a\r\n\r\nb"},
        {"nul", std::string("a\0b\0", 4), "ab"},
        {"other C0 controls go, tab stays", "a\x01\x07\x08\tb\x0B\x0C\x0E\x1B\x1F", "a\tb"},
        // Neither DEL nor U+0085 (C2 85 in UTF-8) is a C0 control; letters stay whole.
        {"del, C1 and letters stay", "\x7F\xC2\x85\xC3\xA9", "\x7F\xC2\x85\xC3\xA9"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mainwindow::CleanLyricText(c.text), c.expected) << c.name;
    }
}

TEST(LyricText, unescapeAmpersands_onePassFromTheLeft) {
    EXPECT_EQ(mainwindow::UnescapeAmpersands("Frankie &amp; Johnny"), "Frankie & Johnny");
    EXPECT_EQ(mainwindow::UnescapeAmpersands("&amp;amp;"), "&amp;");
    EXPECT_EQ(mainwindow::UnescapeAmpersands("&amp &AMP; &"), "&amp &AMP; &");
}

// ---- A lyric through the batch to Notes, Contacts and MP3 files ----

const std::string kDisclaimer = mainwindow::LyricsDisclaimer;

struct TargetCase {
    const char* id;    // lyrics id, the song's title and its file's name
    std::string lyric; // the bytes between <text> and </text> of the service's reply
    // The lyric as the three targets hold it (the reply's text ends in CR LF CR LF).
    std::string noteBody; // the note's lines between the empty line and the disclaimer
    std::string cardPart; // the card's first part
    std::string tagText;  // the tag's lyric
};

// Lines "one", "two", an empty line and "three" as each target holds them today for CR LF.
const std::string kNoteLines = "one\r\ntwo\r\n\r\nthree\r\n\r\n";
const std::string kCardLines = "one\\ntwo\\n\\nthree\\n\\n";
const std::string kTagLines = "one\r\ntwo\r\n\r\nthree\r\n\r\n\r\n\r\n" + kDisclaimer;

const std::vector<TargetCase> kTargetCases = {
    // Line ends of every kind give the bytes that CR LF line ends give.
    {"crlf", "one\r\ntwo\r\n\r\nthree", kNoteLines, kCardLines, kTagLines},
    {"lf", "one\ntwo\n\nthree", kNoteLines, kCardLines, kTagLines},
    {"cr", "one\rtwo\r\rthree", kNoteLines, kCardLines, kTagLines},
    // A NUL and other control characters no longer cut or hide text; a TAB stays.
    {"nul", "on\0e\x1B\ttwo\r\nthree"s, "one\ttwo\r\nthree\r\n\r\n", "one\ttwo\\nthree\\n\\n",
     "one\ttwo\r\nthree\r\n\r\n\r\n\r\n" + kDisclaimer},
    // An escaped ampersand reads alike in the three targets, unescaped once.
    {"amp", "Frankie &amp; Johnny &amp;amp; Co", "Frankie & Johnny &amp; Co\r\n\r\n",
     "Frankie & Johnny &amp; Co\\n\\n", "Frankie & Johnny &amp; Co\r\n\r\n\r\n\r\n" + kDisclaimer},
};

class LyricTargetsTest : public testsupport::SongPageTest {
protected:
    void SetUp() override {
        SongPageTest::SetUp();
        std::map<std::string, std::string> replies;
        for (const auto& c : kTargetCases) {
            replies[c.id] = testsupport::RawLyricsService::LyricsReply(c.id, "Lines", c.lyric);
        }
        service = std::make_unique<testsupport::RawLyricsService>(replies);
        service->Configure();
        music = ipod / "iPod_Control" / "Music" / "F00";
        std::filesystem::create_directories(music);
    }
    void TearDown() override {
        FormInstance<tags::frmTagger>::Reset();
        SongPageTest::TearDown();
    }
    // Queues every case's lyrics id beside the location of its file <id>.mp3.
    orvaneFrm& QueueEveryCase() {
        auto& m = mainwindow::MainWindow();
        for (const auto& c : kTargetCases) {
            m.SyncUrlList.AddItem(c.id);
            m.songLocation2.AddItem(Location(c.id));
        }
        return m;
    }

    std::unique_ptr<testsupport::RawLyricsService> service;
    std::filesystem::path music;
};

TEST_F(LyricTargetsTest, lyricOfEachKind_noteCardAndTagBytes) {
    for (const auto& c : kTargetCases) {
        demoipod::WriteTaggedMp3(music / (std::string(c.id) + ".mp3"), 3,
                                 {"Tag title", "Tag artist", "Album", "1999", "Folk", 4});
    }
    QueueEveryCase().NotesCMD_Click();
    QueueEveryCase().LyricsCmd_Click();
    QueueEveryCase().writeID3_Click();

    for (const auto& c : kTargetCases) {
        SCOPED_TRACE(c.id);
        const std::string id = c.id;
        const std::string note = testsupport::ReadBytes(NotesRoot() / "Lines" / (id + ".txt"));
        const std::string noteEnd = "Title: " + id + "\r\n" + mainwindow::ListenLink("Lines", id) +
                                    "\r\n\r\n" + c.noteBody + "\r\n" + kDisclaimer + "\r\n";
        EXPECT_EQ(note, "<title>" + id + "</title>\r\nArtist: Lines\r\n" + noteEnd);

        const std::string card = testsupport::ReadBytes(ContactsRoot() / "Lines" / (id + ".vcf"));
        EXPECT_EQ(card.substr(0, card.find("ORG:\r\n")),
                  "BEGIN:VCARD\r\nVERSION:1.2\r\nFN:Lines - " + id + "\r\nORG:" + c.cardPart +
                      "\r\n");

        tags::clsID3V230Reader reader;
        reader.ReadID3V230Tag((music / (id + ".mp3")).string());
        EXPECT_EQ(reader.lyrics(), c.tagText);
    }
}

} // namespace
