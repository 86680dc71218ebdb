// Fuzzes the readers of the lyrics service's replies: each input is the reply's bytes, turned
// into text as replies arrive, then cut into search hits and into the lyrics, title and
// artist, and passed through the search reply's read-back (a temporary file read item by
// item). Whatever the bytes, nothing crashes and each value keeps the shape its reader
// promises.
#include "mainwindow/LyricsReplies.h"
#include "mainwindow/TempFileReadBack.h"
#include "platform/text/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool Contains(std::string_view text, std::string_view what) {
    return text.find(what) != std::string_view::npos;
}

// Occurrences of what that do not overlap, counted from the start.
std::size_t CountOf(std::string_view text, std::string_view what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size())) {
        ++count;
    }
    return count;
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A hit's title or artist: nothing up to a "/" and no blank at its end.
void CheckHitValue(const std::string& value) {
    Require(!Contains(value, "/"));
    Require(value.empty() || value.back() != ' ');
}

void CheckHits(std::string_view reply) {
    const auto hits = mainwindow::ParseSearchReply(reply);
    Require(hits.size() == CountOf(reply, "hid="));
    for (const auto& hit : hits) {
        Require(!Contains(hit.hid, "\""));
        CheckHitValue(hit.title);
        CheckHitValue(hit.artist);
    }
}

// A value cut out between open and close: empty without both markers, and no longer than
// its pieces with their added line ends.
void CheckElement(std::string_view reply, const std::string& value, std::string_view open,
                  std::string_view close) {
    if (!Contains(reply, open) || !Contains(reply, close)) {
        Require(value.empty());
    }
    Require(value.size() <= reply.size() + 4 * CountOf(reply, open));
}

// The search reply's read-back: the file holds the reply's bytes, read item by item.
std::string CheckReadBack(std::string_view bytes, const std::string& reply) {
    const std::string joined = mainwindow::JoinItems(bytes);
    Require(joined.size() <= bytes.size());
    // Separators are kept only between quotes.
    if (!Contains(bytes, "\"")) {
        Require(joined.find_first_of(",\r\n") == std::string::npos);
    }
    const std::string readBack = mainwindow::ReadBackThroughTempFile(reply);
    Require(readBack == platform::text::FromAnsi(joined));
    return readBack;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string reply = platform::text::FromAnsi(bytes);
    // One byte one character, and back to the same bytes.
    Require(platform::text::CharCount(reply) == size);
    Require(platform::text::ToAnsi(reply) == bytes);

    // The search reads the reply after its read-back; the raw reply is read as well.
    CheckHits(CheckReadBack(bytes, reply));
    CheckHits(reply);

    const std::string lyrics = mainwindow::ExtractText(reply);
    if (!Contains(reply, "<text>")) {
        Require(lyrics.empty());
    }
    // Each piece of the lyrics ends in an empty line.
    Require(lyrics.empty() || EndsWith(lyrics, "\r\n\r\n"));
    Require(lyrics.size() <= reply.size() + 4 * CountOf(reply, "<text>"));

    CheckElement(reply, mainwindow::ExtractTitle(reply), "<title>", "</title>");
    CheckElement(reply, mainwindow::ExtractArtist(reply), "<name>", "</name>");
    return 0;
}
