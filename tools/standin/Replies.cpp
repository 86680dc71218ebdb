#include "Replies.h"

namespace standin {
namespace {

constexpr std::string_view kXmlHead = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n";

} // namespace

// Replaces &, <, > and " with entities and copies every other byte unchanged. The reserve covers
// only the unescaped length, since each entity adds bytes.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string SearchReply(const std::vector<const Song*>& hits, std::string_view artist,
                        std::string_view title) {
    std::string xml(kXmlHead);
    xml += "<response code=\"0\">\r\n<searchResults count=\"" + std::to_string(hits.size()) +
           "\">\r\n";
    // Result ids count from 1 in hit order, while hid carries the song's own id.
    int number = 0;
    for (const Song* song : hits) {
        // exactMatch is true only when both the artist and the title equal the requested ones
        // under EqualsNoCase.
        const bool exact = EqualsNoCase(song->artist, artist) && EqualsNoCase(song->title, title);
        xml += "<result id=\"" + std::to_string(++number) + "\" hid=\"" + Escape(song->id) +
               "\" exactMatch=\"" + (exact ? "true" : "false") + "\">\r\n";
        xml += "<title>" + Escape(song->title) + "</title>\r\n";
        xml += "<artist>\r\n<name>" + Escape(song->artist) + "</name>\r\n</artist>\r\n";
        xml += "</result>\r\n";
    }
    xml += "</searchResults>\r\n</response>\r\n";
    return xml;
}

std::string LyricsReply(const Song& song) {
    std::string xml(kXmlHead);
    xml += "<response code=\"0\">\r\n<lyric hid=\"" + Escape(song.id) + "\">\r\n";
    xml += "<title>" + Escape(song.title) + "</title>\r\n";
    xml += "<artist>\r\n<name>" + Escape(song.artist) + "</name>\r\n</artist>\r\n";
    xml += "<text>" + Escape(song.lyrics) + "</text>\r\n";
    xml += "</lyric>\r\n</response>\r\n";
    return xml;
}

// The error replies use code 4 here and code 1 below, where successful replies use code 0.
std::string NotFoundReply() {
    return std::string(kXmlHead) + "<response code=\"4\">NOT_FOUND</response>\r\n";
}

std::string AccessDeniedReply() {
    return std::string(kXmlHead) + "<response code=\"1\">INVALID_ACCESS_CODE</response>\r\n";
}

std::string FeaturedPage(const std::vector<Song>& songs, std::string_view version) {
    std::string html = "<html><head><title>Orvane Featured Lyrics</title></head><body>\r\n"
                       "<h1>Featured Lyrics</h1>\r\n<p>For Orvane " +
                       Escape(version) + "</p>\r\n<ul>\r\n";
    for (const Song& song : songs) {
        // The C++ escapes give two backslashes, so a song with id X links to "orvane:\\X -find".
        html += "<li><a href=\"orvane:\\\\" + Escape(song.id) + " -find\">" + Escape(song.title) +
                "</a> by " + Escape(song.artist) + "</li>\r\n";
    }
    html += "</ul>\r\n</body></html>\r\n";
    return html;
}

// The title is escaped once and used both as the page title and as the heading.
std::string SimplePage(std::string_view title, std::string_view paragraph) {
    return "<html><head><title>" + Escape(title) + "</title></head><body>\r\n<h1>" + Escape(title) +
           "</h1>\r\n<p>" + Escape(paragraph) + "</p>\r\n</body></html>\r\n";
}

} // namespace standin
