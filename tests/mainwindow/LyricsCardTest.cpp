/*
 * Checks the Contacts path for lyrics. ConvertLyricsForContacts turns a lyric into one run of text
 * with a backslash-n mark per line end, SplitIntoCardParts cuts that run into CardPartCount parts
 * of CardPartLength characters, and WriteLyricsCard writes the parts as a card file. The expected
 * card has BEGIN, VERSION and an FN line of "artist - title", then one ORG line per part, an empty
 * ORG line and an ORG line with the disclaimer. Every line ends in CR LF, and there is no END
 * line. The file tests call EnsureLyricsFolder for the artist before writing, except the failure
 * cases, which build obstacles under the Contacts root instead.
 */
#include "mainwindow/LyricsCard.h"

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

// This comes from the same constant the writer uses, so the expected last ORG line follows any
// change to the disclaimer's wording.
const std::string kDisclaimer = LyricsDisclaimer;

// ---- ConvertLyricsForContacts ----

struct ConvertCase {
    // The lambda that closes INSTANTIATE_TEST_SUITE_P uses this as the gtest parameter name, so
    // each name must be unique and hold only letters, digits and underscores.
    const char* name;
    std::string text;
    std::string expected;
};

class ContactsConversion : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ContactsConversion, convertLyricsForContacts_text_givesExpected) {
    EXPECT_EQ(ConvertLyricsForContacts(GetParam().text), GetParam().expected);
}

// Unlike the note conversion, line ends become the two characters backslash and n rather than CR
// LF, and tags such as <p> and <br> pass through untouched. "\xC3\x82" is U+00C2 in UTF-8 and is
// removed, while the no-break space after it stays. The right single quote becomes a plain
// apostrophe.
INSTANTIATE_TEST_SUITE_P(
    Texts, ContactsConversion,
    ::testing::Values(ConvertCase{"crlfBecomesLineMark", "one\r\ntwo", "one\\ntwo"},
                      ConvertCase{"blankLine", "one\r\n\r\ntwo", "one\\n\\ntwo"},
                      ConvertCase{"loneCr", "one\rtwo", "one\\ntwo"},
                      ConvertCase{"loneLfIsLineMark", "one\ntwo", "one\\ntwo"},
                      ConvertCase{"lfCrAreTwoLineMarks", "one\n\rtwo", "one\\n\\ntwo"},
                      // Control characters that would cut or hide the text go; TAB stays.
                      ConvertCase{"nulRemoved", std::string("one\0two", 7), "onetwo"},
                      ConvertCase{"controlsRemovedTabKept", "a\x01\x08\tb\x0B\x1F", "a\tb"},
                      ConvertCase{"ampersandOnce", "Rock &amp; Roll", "Rock & Roll"},
                      ConvertCase{"doubleEscapedAmpersand", "&amp;amp;", "&amp;"},
                      ConvertCase{"tagsUntouched", "<p>a<br>", "<p>a<br>"},
                      // U+00C2 is code 194 of Windows-1252, U+2019 code 146.
                      ConvertCase{"code194Removed", "a\xC3\x82\xC2\xA0z", "a\xC2\xA0z"},
                      ConvertCase{"code146IsApostrophe", "don\xE2\x80\x99t", "don't"},
                      ConvertCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<ConvertCase>& param) { return param.param.name; });

// ---- SplitIntoCardParts ----

// n characters where each run of 1900 has its own letter: 'a' for part 1, 'b' for part 2...
std::string Letters(std::size_t n) {
    // Part k is expected to be all letter 'a' + k, so a cut off by even one character shows as a
    // wrong letter. For example, i = 1899 gives 'a', and i = 1900 gives (1900 / 1900) % 26 = 1,
    // which is 'b'.
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += static_cast<char>('a' + (i / CardPartLength) % 26);
    }
    return s;
}

// Each size list gives parts 1 onwards, and parts past its end must be empty. The 22801 and 40000
// cases still give twelve full parts, so everything after 12 × 1900 = 22800 characters is dropped.
TEST(CardParts, splitIntoCardParts_lengths_consecutiveRunsOf1900) {
    struct Case {
        std::size_t length;
        std::vector<std::size_t> sizes; // of parts 1.., the rest empty
    };
    const std::vector<Case> cases = {
        {0, {}},
        {1, {1}},
        {1900, {1900}},
        {1901, {1900, 1}},
        {3801, {1900, 1900, 1}},
        {22800, std::vector<std::size_t>(12, 1900)},
        {22801, std::vector<std::size_t>(12, 1900)},
        {40000, std::vector<std::size_t>(12, 1900)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text = Letters(c.length);
        const auto parts = SplitIntoCardParts(text);
        std::string joined;
        for (std::size_t k = 0; k < CardPartCount; ++k) {
            // For the 1901 case, k = 1 gives size 1, so part 2 must be a single 'b'.
            const std::size_t size = k < c.sizes.size() ? c.sizes[k] : 0;
            EXPECT_EQ(parts[k], std::string(size, static_cast<char>('a' + k))) << "part " << k + 1;
            joined += parts[k];
        }
        // Joined, the parts must give back the text up to 22800 characters; shorter text is
        // returned whole by substr, so nothing may be lost or reordered.
        EXPECT_EQ(joined, text.substr(0, 22800));
    }
}

// 1900 e-acutes fill part 1 as 3800 bytes. The 1901st e-acute (2 bytes) and the quote (3 bytes)
// make part 2's 5 bytes, so the cut falls between whole UTF-8 sequences rather than at a byte
// count.
TEST(CardParts, splitIntoCardParts_multiByteCharacters_countedAsCharacters) {
    // 1901 e-acute (two bytes each in UTF-8), then a right single quote (three bytes).
    std::string text;
    for (int i = 0; i < 1901; ++i) {
        text += "\xC3\xA9";
    }
    text += "\xE2\x80\x99";
    const auto parts = SplitIntoCardParts(text);
    EXPECT_EQ(parts[0].size(), 3800u);
    EXPECT_EQ(parts[1], "\xC3\xA9\xE2\x80\x99");
    EXPECT_EQ(parts[2], "");
}

// The backslash is character 1900 and the n is character 1901, so the cut splits the line mark and
// nothing moves it to keep the pair together.
TEST(CardParts, splitIntoCardParts_lineMarkAcrossCut_backslashEndsPartNBeginsNext) {
    const std::string text = std::string(1899, 'x') + "\\ny";
    const auto parts = SplitIntoCardParts(text);
    EXPECT_EQ(parts[0], std::string(1899, 'x') + "\\");
    EXPECT_EQ(parts[1], "ny");
}

// ---- The card file ----

class LyricsCardFile : public testsupport::IPodFoldersTest {
protected:
    // The 14 "ORG:" lines of a card: 12 parts, one alone, the disclaimer.
    static std::string OrgLines(const CardParts& parts) {
        std::string lines;
        for (const auto& p : parts) {
            lines += "ORG:" + p + "\r\n";
        }
        return lines + "ORG:\r\nORG:" + kDisclaimer + "\r\n";
    }
};

TEST_F(LyricsCardFile, writeLyricsCard_shortLyrics_seventeenLinesInCodePage) {
    const std::string view = "Artist: Beyonc\xC3\xA9\r\nTitle: Halo\r\n\r\nRemember\r\n";
    EnsureLyricsFolder(settings::DeliveryTarget::Contacts, "Beyonc\xC3\xA9", "82983");
    WriteLyricsCard("Beyonc\xC3\xA9", "Halo", SplitIntoCardParts(ConvertLyricsForContacts(view)));

    const std::string expected =
        "BEGIN:VCARD\r\n"                                           // line 1
        "VERSION:1.2\r\n"                                           // line 2
        "FN:Beyonc\xE9 - Halo\r\n"                                  // line 3: artist - title
        "ORG:Artist: Beyonc\xE9\\nTitle: Halo\\n\\nRemember\\n\r\n" // part 1
        "ORG:\r\nORG:\r\nORG:\r\nORG:\r\nORG:\r\nORG:\r\n"          // parts 2-7
        "ORG:\r\nORG:\r\nORG:\r\nORG:\r\nORG:\r\n"                  // parts 8-12
        "ORG:\r\n"                                                  // line 16
        "ORG:" +
        kDisclaimer + "\r\n"; // line 17, no END line
    EXPECT_EQ(ReadBytes(ContactsRoot() / "Beyonc\xC3\xA9" / "Halo.vcf"), expected);
}

// 1899 'a', the two-character mark and 20899 'b' make exactly 22800 characters, the most that
// twelve parts hold, so "TAIL" lies past the limit.
TEST_F(LyricsCardFile, writeLyricsCard_longLyrics_partsCutAt1900AndLimitKept) {
    // 22,800 characters of lyrics whose line mark straddles the first cut, then a tail that a
    // card never holds.
    std::string text = std::string(1899, 'a') + "\\n" + std::string(22800 - 1901, 'b');
    ASSERT_EQ(text.size(), 22800u);
    text += "TAIL";
    EnsureLyricsFolder(settings::DeliveryTarget::Contacts, "AC/DC", "82983");
    WriteLyricsCard("AC/DC", "T.N.T.", SplitIntoCardParts(text));

    std::string expected = "BEGIN:VCARD\r\nVERSION:1.2\r\nFN:AC/DC - T.N.T.\r\n";
    expected += "ORG:" + std::string(1899, 'a') + "\\\r\n"; // part 1 ends with the backslash
    expected += "ORG:n" + std::string(1899, 'b') + "\r\n";  // part 2 begins with the n
    for (int k = 3; k <= 12; ++k) {
        expected += "ORG:" + std::string(1900, 'b') + "\r\n";
    }
    expected += "ORG:\r\nORG:" + kDisclaimer + "\r\n";
    // The slash in "AC/DC" is dropped from the folder name, while the FN line keeps it.
    const std::string card = ReadBytes(ContactsRoot() / "ACDC" / "T.N.T.vcf");
    EXPECT_EQ(card, expected);
    EXPECT_EQ(card.find("TAIL"), std::string::npos);
}

// An artist of ".." gives no artist folder, and the empty title leaves only the extension, so the
// card sits directly in the Contacts root while the FN line still carries "..".
TEST_F(LyricsCardFile, writeLyricsCard_emptyArtistAndTitle_cardInRootNamedVcf) {
    EnsureLyricsFolder(settings::DeliveryTarget::Contacts, "..", "82983");
    WriteLyricsCard("..", "", SplitIntoCardParts(""));
    EXPECT_EQ(ReadBytes(ContactsRoot() / ".vcf"),
              "BEGIN:VCARD\r\nVERSION:1.2\r\nFN:.. - \r\n" + OrgLines(CardParts{}));
}

// Lines ended by CR LF; a CR or LF anywhere else counts as a line end of its own.
std::size_t LineCount(const std::string& bytes) {
    const std::string joined = platform::text::Replace(bytes, "\r\n", "\n");
    return static_cast<std::size_t>(std::count(joined.begin(), joined.end(), '\n') +
                                    std::count(joined.begin(), joined.end(), '\r'));
}

// Each hostile value is tried once as the artist and once as the title. The FN line must hold its
// one-line form in the code page. The card is found through LyricsFilePath, and a count of 17
// lines shows that the field broke no line.
TEST_F(LyricsCardFile, writeLyricsCard_hostileArtistOrTitle_seventeenLinesAndOneNameLine) {
    const auto parts = SplitIntoCardParts(ConvertLyricsForContacts("one\r\ntwo\r\n"));
    for (const auto& field : mainwindowtest::HostileFields()) {
        for (const bool inArtist : {true, false}) {
            SCOPED_TRACE(std::string(field.name) + (inArtist ? " in the artist" : " in the title"));
            const std::string artist = inArtist ? field.raw : "Artist";
            const std::string title = inArtist ? "Title" : field.raw;
            const std::string name = platform::text::ToAnsi(inArtist ? field.oneLine + " - Title"
                                                                     : "Artist - " + field.oneLine);
            EnsureLyricsFolder(settings::DeliveryTarget::Contacts, artist, "82983");
            WriteLyricsCard(artist, title, parts);
            const std::string card = ReadBytes(platform::fs::Resolve(
                LyricsFilePath(settings::DeliveryTarget::Contacts, artist, title, ".vcf")));
            EXPECT_EQ(card, "BEGIN:VCARD\r\nVERSION:1.2\r\nFN:" + name + "\r\n" + OrgLines(parts));
            EXPECT_EQ(LineCount(card), 17u);
        }
    }
}

// Here the parts are fed straight to the writer. Each CR or LF inside a part becomes a blank, so
// "a\rb\nc" is written as "a b c" and part 12's CR LF as two blanks.
TEST_F(LyricsCardFile, writeLyricsCard_partHoldingLineEnds_staysOnItsLine) {
    CardParts parts;
    parts[0] = "a\rb\nc";
    parts[11] = "\r\n";
    EnsureLyricsFolder(settings::DeliveryTarget::Contacts, "Artist", "82983");
    WriteLyricsCard("Artist", "Song", parts);
    const std::string card = ReadBytes(ContactsRoot() / "Artist" / "Song.vcf");
    EXPECT_EQ(LineCount(card), 17u);
    EXPECT_NE(card.find("\r\nORG:a b c\r\n"), std::string::npos);
    EXPECT_NE(card.find("\r\nORG:  \r\nORG:\r\nORG:Lyrics"), std::string::npos);
}

// 251 't' plus ".vcf" make a 255-byte name. The second write must replace the file rather than add
// another entry.
TEST_F(LyricsCardFile, writeLyricsCard_fileNameOf255Bytes_isWritten) {
    const std::string title(251, 't'); // with ".vcf": the longest name a folder entry can have
    EnsureLyricsFolder(settings::DeliveryTarget::Contacts, "Artist", "82983");
    WriteLyricsCard("Artist", title, SplitIntoCardParts("old"));
    WriteLyricsCard("Artist", title, SplitIntoCardParts("new"));
    EXPECT_EQ(EntriesBelow(ContactsRoot() / "Artist"), std::vector<std::string>{title + ".vcf"});
    EXPECT_NE(ReadBytes(ContactsRoot() / "Artist" / (title + ".vcf")).find("\r\nORG:new\r\n"),
              std::string::npos);
}

// The 5000-character card fills three parts. After the short second write, parts 2 and 3 must be
// empty ORG lines, so nothing of the first card remains.
TEST_F(LyricsCardFile, writeLyricsCard_sameSongTwice_secondContentOnly) {
    EnsureLyricsFolder(settings::DeliveryTarget::Contacts, "Artist", "82983");
    WriteLyricsCard("Artist", "Song", SplitIntoCardParts(std::string(5000, 'x')));
    const auto parts = SplitIntoCardParts("short");
    WriteLyricsCard("Artist", "Song", parts);
    EXPECT_EQ(EntriesBelow(ContactsRoot() / "Artist"), std::vector<std::string>{"Song.vcf"});
    EXPECT_EQ(ReadBytes(ContactsRoot() / "Artist" / "Song.vcf"),
              "BEGIN:VCARD\r\nVERSION:1.2\r\nFN:Artist - Song\r\n" + OrgLines(parts));
}

// Each case puts something in the card's path; the write must throw and leave the iPod's files as
// they were.
TEST_F(LyricsCardFile, writeLyricsCard_cannotBeWritten_throwsAndLeavesNoFile) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& root);
    };
    const std::vector<Case> cases = {
        {"folder at the card's place",
         [](const fs::path& root) { fs::create_directories(root / "Artist" / "Song.vcf"); }},
        {"file at the artist's place",
         [](const fs::path& root) {
             fs::create_directories(root);
             WriteBytes(root / "Artist", "x");
         }},
        {"file at the lyrics root's place", [](const fs::path& root) { WriteBytes(root, "x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This clears the previous case's obstacle, so each case starts from an empty Contacts
        // root.
        fs::remove_all(ContactsRoot());
        c.prepare(ContactsRoot());
        ExpectFailsAndLeavesIPodAsItWas(
            [] { WriteLyricsCard("Artist", "Song", SplitIntoCardParts("lyrics")); });
    }
}

} // namespace
