#include "mainwindow/LyricsReplies.h"

#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

namespace mainwindow {
namespace {

using platform::text::Replace;

constexpr std::string_view kHidMarker = "hid=";
constexpr std::string_view kExactMatch = "exactMatch";
constexpr std::string_view kCrLf = "\r\n";

// Splits text at every occurrence of marker; the segment before the first one is dropped.
std::vector<std::string_view> SegmentsAfter(std::string_view text, std::string_view marker) {
    std::vector<std::string_view> segments;
    std::size_t at = text.find(marker);
    while (at != std::string_view::npos) {
        const std::size_t start = at + marker.size();
        at = text.find(marker, start);
        segments.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
    }
    return segments;
}

// The text after the segment's first open marker, up to the first close marker after it, or
// when none follows, up to the next open marker or the end of the segment.
std::string_view ElementIn(std::string_view segment, std::string_view open,
                           std::string_view close) {
    const std::size_t at = segment.find(open);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::string_view rest = segment.substr(at + open.size());
    std::size_t end = rest.find(close);
    if (end == std::string_view::npos) {
        end = rest.find(open);
    }
    return rest.substr(0, end);
}

// A hit's title or artist: the part after its last "/", blanks at its end removed.
std::string HitValue(std::string_view value) {
    const std::size_t slash = value.rfind('/');
    if (slash != std::string_view::npos) {
        value.remove_prefix(slash + 1);
    }
    return platform::text::RTrim(value);
}

// The text from the first open marker up to the first close marker of the whole reply, cut
// at every open marker, each segment followed by CR LF CR LF.
std::string Extract(std::string_view reply, std::string_view open, std::string_view close) {
    const std::size_t a = reply.find(open);
    const std::size_t b = reply.find(close);
    if (a == std::string_view::npos || b == std::string_view::npos || b < a) {
        return {};
    }
    std::string result;
    for (const std::string_view segment : SegmentsAfter(reply.substr(a, b - a), open)) {
        result.append(segment);
        result.append("\r\n\r\n");
    }
    return result;
}

} // namespace

std::vector<SearchHit> ParseSearchReply(std::string_view reply) {
    std::vector<SearchHit> hits;
    for (const std::string_view segment : SegmentsAfter(reply, kHidMarker)) {
        SearchHit hit;
        hit.hid = Replace(segment.substr(0, segment.find(kExactMatch)), "\"", "");
        hit.title = HitValue(ElementIn(segment, "<title>", "</title>"));
        hit.artist = HitValue(ElementIn(segment, "<name>", "</name>"));
        hits.push_back(std::move(hit));
    }
    return hits;
}

std::string ExtractText(std::string_view reply) {
    return Extract(reply, "<text>", "</text>");
}

std::string ExtractTitle(std::string_view reply) {
    return Replace(Extract(reply, "<title>", "</title>"), kCrLf, "");
}

std::string ExtractArtist(std::string_view reply) {
    return Replace(Replace(Extract(reply, "<name>", "</name>"), "</artist>", ""), kCrLf, "");
}

} // namespace mainwindow
