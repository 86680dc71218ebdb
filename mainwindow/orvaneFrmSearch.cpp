/*
 * Runs the lyrics search and shows a chosen song's lyrics. searchCmd_Click checks the artist and
 * title boxes, fetches and parses the search reply, and fills SearchResults with artist and title
 * columns while webResults gets each hit's hid at the same row index. The click handlers keep
 * webResults' index on the selected row, so webResults.Text() is that row's hid when
 * FetchAndShowLyrics is called. FetchAndShowLyrics fills rawLyrics, derives the lyrics, artist and
 * song boxes from it, reports the view through itunesBrowser and switches the frames to the lyrics
 * page.
 */
#include "mainwindow/LyricsReplies.h"
#include "mainwindow/LyricsService.h"
#include "mainwindow/TempFileReadBack.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/App.h"
#include "platform/forms/Dialogs.h"
#include "platform/http/Http.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"
#include "settings/settings.h"

namespace mainwindow {
namespace {

namespace text = platform::text;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

// Key code that makes either search box act as the search button.
constexpr int kEnterKey = 13;

} // namespace

void orvaneFrm::searchCmd_Click() {
    Operation([this] {
        // The placeholder "Artist" counts as not filled in: the box turns pale yellow and the
        // title is not checked at all.
        if (artistSearch.Text() == "Artist") {
            artistSearch.SetBackColor(kBoxPaleYellow);
            return;
        }
        artistSearch.SetBackColor(kBoxWhite);
        // An empty artist stops the search only when the title is empty too; with a title, the
        // search goes on with an empty artist and the artist box stays pale yellow.
        if (artistSearch.Text().empty()) {
            if (titleSearch.Text().empty()) {
                artistSearch.SetBackColor(kBoxPaleYellow);
                titleSearch.SetBackColor(kBoxPaleYellow);
                return;
            }
            artistSearch.SetBackColor(kBoxPaleYellow);
        } else {
            artistSearch.SetBackColor(kBoxWhite);
            titleSearch.SetBackColor(kBoxWhite);
        }
        // The title is required: empty or the placeholder "Title" stops here.
        if (titleSearch.Text().empty() || titleSearch.Text() == "Title") {
            titleSearch.SetBackColor(kBoxPaleYellow);
            return;
        }
        titleSearch.SetBackColor(kBoxWhite);

        // Both texts are added as items of their boxes before the request, so they are recorded
        // even if the search then fails.
        titleSearch.AddItem(titleSearch.Text());
        artistSearch.AddItem(artistSearch.Text());
        // Both lists start empty so that row i of SearchResults and item i of webResults always
        // come from the same hit.
        SearchResults.Clear();
        webResults.Clear();

        std::vector<SearchHit> hits;
        // Fetch and parse share one step: a failed request or reply leaves hits empty, which ends
        // in the "No Results Found" box.
        platform::TryStep([&] {
            const std::string reply = platform::http::FetchUrlText(
                SearchRequest(artistSearch.Text(), titleSearch.Text()));
            hits = ParseSearchReply(ReadBackThroughTempFile(reply));
        });
        for (const auto& hit : hits) {
            // Each hit gets its own step, so one that throws does not stop the rest from being
            // listed.
            platform::TryStep([&] {
                webResults.AddItem(hit.hid);
                const int row = SearchResults.Add(hit.artist);
                SearchResults.SetSubItem(row, 1, hit.title);
            });
        }
        platform::TryStep([this] {
            if (SearchResults.Count() == 0) {
                MsgBox("Sorry but your search did not return any results. Please try again.",
                       MsgButtons::OK, MsgIcon::Information, "No Results Found");
            } else {
                ShowSearchResultsPage();
            }
        });
    });
}

void orvaneFrm::artistSearch_KeyDown(int keyCode, int /*shift*/) {
    if (keyCode == kEnterKey) {
        searchCmd_Click();
    }
}

void orvaneFrm::titleSearch_KeyDown(int keyCode, int /*shift*/) {
    if (keyCode == kEnterKey) {
        searchCmd_Click();
    }
}

void orvaneFrm::ShowSearchResultsPage() {
    songsFrame.SetVisible(true);
    lyricsFrame.SetVisible(false);
    ipodSongsFrame.SetVisible(false);
    SetTabLabels(false, false, true);
}

void orvaneFrm::SearchResults_Click() {
    // Moves webResults to the selected row so its text becomes that row's hid.
    if (SearchResults.Count() > 0 && SearchResults.SelectedIndex() >= 0) {
        platform::TryStep([this] { webResults.SetListIndex(SearchResults.SelectedIndex()); });
    }
}

void orvaneFrm::SearchResults_DblClick() {
    if (SearchResults.Count() == 0 || SearchResults.SelectedIndex() < 0) {
        return;
    }
    Operation([this] {
        // Lyrics are fetched only if the index could be set; otherwise webResults.Text() could
        // name another hit.
        if (platform::TryStep([this] { webResults.SetListIndex(SearchResults.SelectedIndex()); })) {
            FetchAndShowLyrics(webResults.Text(), "Click on the iPod to download these lyrics");
        }
    });
}

// Each step below reads its input from a box filled by the step before it (rawLyrics, then lyrics,
// artistName and songName), and each runs even when an earlier one threw.
void orvaneFrm::FetchAndShowLyrics(const std::string& hid, const std::string& statusText) {
    Operation([&] {
        platform::TryStep(
            [&] { rawLyrics.SetText(platform::http::FetchUrlText(LyricsRequest(hid))); });
        platform::TryStep([&] {
            lyrics.SetText(ExtractText(rawLyrics.Text()));
            // Every occurrence of two single characters, each converted with FromAnsi, is removed
            // from the extracted lyrics.
            lyrics.SetText(text::Replace(lyrics.Text(), text::FromAnsi("\xC2"), ""));
            lyrics.SetText(text::Replace(lyrics.Text(), text::FromAnsi("\x92"), ""));
        });
        platform::TryStep([&] {
            songName.SetText(ExtractTitle(rawLyrics.Text()));
            artistName.SetText(ExtractArtist(rawLyrics.Text()));
            // Trailing whitespace left by extraction is trimmed from both names.
            artistName.SetText(text::RTrim(artistName.Text()));
            songName.SetText(text::RTrim(songName.Text()));
        });
        // With no lyrics text, only the error box shows: the header, the report, the frames and
        // the status are left unchanged.
        if (lyrics.Text().empty()) {
            MsgBox("Sorry, but I could not retrieve these lyrics. Either there is a specific "
                   "problem with these lyrics or there is a problem with the lyrics server. "
                   "Please try again later.",
                   MsgButtons::OK, MsgIcon::Critical, "Unable to obtain lyrics");
            return;
        }
        platform::RunSteps({
            [&] {
                // With artist "A" and title "T" the box then begins "Artist: A\r\nTitle:
                // T\r\n\r\n", followed by the lyrics.
                lyrics.SetText("Artist: " + artistName.Text() + "\r\nTitle: " + songName.Text() +
                               "\r\n\r\n" + lyrics.Text());
            },
            [&] { ReportLyricsView(artistName.Text(), songName.Text(), hid); },
            [&] {
                songsFrame.SetVisible(true);
                lyricsFrame.SetVisible(true);
                ipodSongsFrame.SetVisible(false);
            },
            [&] {
                // Set after the last change of the lyrics text, because lyrics_Change blanks this
                // caption whenever the lyrics box changes.
                downloadStatus.SetCaption(statusText);
                downloadStatus.SetForeColor(kStatusBlue);
                downloadStatus.SetFontBold(true);
            },
            [&] { SetTabLabels(false, false, true); },
        });
    });
}

void orvaneFrm::ReportLyricsView(const std::string& artist, const std::string& title,
                                 const std::string& hid) {
    // Each value is URL-encoded, so an artist such as "A&B" cannot break the query into extra
    // parameters.
    itunesBrowser.Navigate(settings::MakerSitePage("/orvane/lyrics/count.php?artist=") +
                           UrlEncode(artist) + "&title=" + UrlEncode(title) +
                           "&code=" + UrlEncode(hid));
}

void orvaneFrm::lyrics_Change() {
    downloadStatus.SetCaption("");
}

void orvaneFrm::searchMiniLogo_Click() {
    // SearchResults can be empty while lyrics show, for instance after lyricLink_Change fetched
    // them without any search.
    if (SearchResults.Count() == 0) {
        MsgBox("There are no search results to go back to. This may be because you used a link to "
               "browse these lyrics.",
               MsgButtons::OK, MsgIcon::Critical, "No Search Results");
        return;
    }
    songsFrame.SetVisible(true);
    SearchResults.SetVisible(true);
    lyricsFrame.SetVisible(false);
    SetTabLabels(false, false, true);
}

void orvaneFrm::itunesMiniLogo_Click() {
    // Uses the artist and song currently shown in the lyrics header boxes, not the search boxes.
    itunesbrowser2.Navigate(settings::MakerSitePage("/orvane/lyrics/itunes.php?artist=") +
                            UrlEncode(artistName.Text()) + "&song=" + UrlEncode(songName.Text()));
    MsgBox("You have clicked an iTunes link. iTunes will now open displaying the song you "
           "requested.",
           MsgButtons::OK, MsgIcon::Information, "iTunes Link Request");
}

} // namespace mainwindow
