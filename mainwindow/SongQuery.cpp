/*
 * Gives the same string SearchRequest builds, so SearchRequestForQuery(SongQuery(a, t)) equals
 * SearchRequest(a, t).
 */
#include "mainwindow/SongQuery.h"

#include "mainwindow/LyricsService.h"

namespace mainwindow {

std::string SongQuery(const std::string& artist, const std::string& title) {
    return UrlEncode(artist) + "&songtitle=" + UrlEncode(title);
}

} // namespace mainwindow
