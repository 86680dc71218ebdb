/*
 * Checks how the lyrics service's replies are read. ParseSearchReply turns a search reply into
 * SearchHit values in reply order, and ExtractText, ExtractTitle and ExtractArtist take the lyric,
 * title and artist from a lyrics reply. The cases pin how missing, unclosed, repeated or
 * differently cased markers are read. The PrintTo overloads make failure messages readable.
 */
#include "mainwindow/LyricsReplies.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mainwindow {
// This is declared in mainwindow so that gtest finds it by argument-dependent lookup and prints
// each hit's fields when a vector comparison fails.
void PrintTo(const SearchHit& hit, std::ostream* os) {
    *os << "{hid \"" << hit.hid << "\", title \"" << hit.title << "\", artist \"" << hit.artist
        << "\"}";
}
} // namespace mainwindow

using namespace mainwindow;

namespace {

// One hit as the service writes it (after the read-back has taken out line ends and commas):
// the id attribute, a blank, exactMatch, then the title and the artist's name element.
std::string Hit(const std::string& hid, const std::string& title, const std::string& name) {
    // Every hit built here has exactMatch, so its parsed id keeps the blank before it, as in "ab1
    // ".
    return "<result hid=\"" + hid + "\" exactMatch=\"true\"><title>" + title +
           "</title><artist><name>" + name + "</name></artist></result>";
}

struct SearchCase {
    const char* name;
    std::string reply;
    std::vector<SearchHit> hits;
};

// This prints only the case name where gtest shows the parameter.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class ParseSearchReplyTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(ParseSearchReplyTest, reply_givesHitsInOrder) {
    EXPECT_EQ(ParseSearchReply(GetParam().reply), GetParam().hits);
}

// Hits are split at each hid marker, so a hit without a title gets an empty one rather than its
// neighbour's. The title runs to the first </title>, or when unclosed to the next <title> or the
// next hid marker. Only the text after the last slash is kept, trailing blanks go, and leading
// blanks and entities stay.
INSTANTIATE_TEST_SUITE_P(
    ParseSearchReply, ParseSearchReplyTest,
    ::testing::Values(
        // The id keeps the blank that stood before exactMatch.
        SearchCase{"oneHit",
                   "<response>" + Hit("ab1", "Song", "Band") + "</response>",
                   {{"ab1 ", "Song", "Band"}}},
        SearchCase{"twoHitsInReplyOrder",
                   Hit("b2", "Second", "Y") + Hit("a1", "First", "X"),
                   {{"b2 ", "Second", "Y"}, {"a1 ", "First", "X"}}},
        SearchCase{"noHidMarker", "<response code=\"0\"><title>T</title></response>", {}},
        SearchCase{"empty", "", {}},
        SearchCase{"hitWithoutTitleAfterOneWithTitle",
                   Hit("a1", "First", "X") + "<result hid=\"b2\" exactMatch=\"false\">"
                                             "<artist><name>Y</name></artist></result>",
                   {{"a1 ", "First", "X"}, {"b2 ", "", "Y"}}},
        SearchCase{
            "hitWithoutName", "hid=\"c3\" exactMatch=\"x\"<title>T</title>", {{"c3 ", "T", ""}}},
        SearchCase{
            "slashKeepsLastPart", Hit("a1", "Either/Or", "Salt/Pepper"), {{"a1 ", "Or", "Pepper"}}},
        SearchCase{
            "trailingBlanksRemoved", Hit("a1", "Song   ", "Band "), {{"a1 ", "Song", "Band"}}},
        SearchCase{"leadingBlanksKept", Hit("a1", "  Song", " Band"), {{"a1 ", "  Song", " Band"}}},
        // Without exactMatch the whole segment is the id, quotes removed.
        SearchCase{"noExactMatch", "<r hid=\"q9\">", {{"q9>", "", ""}}},
        SearchCase{"titleRunsToFirstCloseAfterIt",
                   "hid=\"a\" exactMatch=\"t\"<title>One<title>Two</title>",
                   {{"a ", "One<title>Two", ""}}},
        SearchCase{"unclosedTitleRunsToNextTitle",
                   "hid=\"a\" exactMatch=\"t\"<title>One<title>Two",
                   {{"a ", "One", ""}}},
        SearchCase{"unclosedTitleRunsToEndOfSegment",
                   "hid=\"a\" exactMatch=\"t\"<title>One hid=\"b\" exactMatch=\"t\"",
                   {{"a ", "One", ""}, {"b ", "", ""}}},
        SearchCase{"entitiesStay",
                   Hit("a1", "Rock &amp; Roll", "Me &amp; You"),
                   {{"a1 ", "Rock &amp; Roll", "Me &amp; You"}}},
        SearchCase{"nonAscii",
                   Hit("a1", "Caf\u00e9 \u2019", "B\u00e9"),
                   {{"a1 ", "Caf\u00e9 \u2019", "B\u00e9"}}}),
    [](const auto& p) { return std::string(p.param.name); });

struct LyricsCase {
    const char* name;
    std::string reply;
    std::string text;
    std::string title;
    std::string artist;
};

void PrintTo(const LyricsCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtractTest : public ::testing::TestWithParam<LyricsCase> {};

TEST_P(ExtractTest, reply_givesTextTitleAndArtist) {
    const auto& c = GetParam();
    EXPECT_EQ(ExtractText(c.reply), c.text);
    EXPECT_EQ(ExtractTitle(c.reply), c.title);
    EXPECT_EQ(ExtractArtist(c.reply), c.artist);
}

// ExtractText takes the first <text> to the first </text> and appends CR LF CR LF even to an empty
// text, while a missing close, or a close before the open, gives "". Title and artist come from
// the first <title> and <name> pairs, with CR LF pairs removed and lone CR or LF kept. Markers
// match only in lower case.
INSTANTIATE_TEST_SUITE_P(
    Extract, ExtractTest,
    ::testing::Values(
        LyricsCase{"normal",
                   "<response><lyric><title>Song</title>\r\n<artist>\r\n<name>Band</name>\r\n"
                   "</artist>\r\n<text>Line one\r\nLine two</text></lyric></response>",
                   "Line one\r\nLine two\r\n\r\n", "Song", "Band"},
        LyricsCase{"notFound", "<response code=\"4\">NOT_FOUND</response>", "", "", ""},
        LyricsCase{"empty", "", "", "", ""},
        LyricsCase{"textNotClosed", "<title>T</title><name>N</name><text>Lyrics", "", "T", "N"},
        LyricsCase{"closeBeforeOpen", "</text><text>x</text>", "", "", ""},
        // Everything from the first open marker to the first close marker, cut at each open.
        LyricsCase{"twoOpensBeforeClose", "<text>a<text>b</text>", "a\r\n\r\nb\r\n\r\n", "", ""},
        LyricsCase{"emptyElements", "<text></text><title></title><name></name>", "\r\n\r\n", "",
                   ""},
        LyricsCase{"firstPairOfWholeReply",
                   "<title>First</title><title>Second</title><name>A</name><name>B</name>", "",
                   "First", "A"},
        LyricsCase{"crLfPairsRemovedLoneCrLfStay",
                   "<title>My\r\nSong\r</title><name>\nBa\r\nnd</name>", "", "MySong\r", "\nBand"},
        LyricsCase{"artistCloseInsideName", "<name>Band</artist></name>", "", "", "Band"},
        LyricsCase{"entitiesStay",
                   "<title>A &amp; B</title><name>C &amp; D</name><text>E &amp; F</text>",
                   "E &amp; F\r\n\r\n", "A &amp; B", "C &amp; D"},
        LyricsCase{"markersAreCaseSensitive", "<TEXT>x</TEXT><Title>y</Title>", "", "", ""}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
