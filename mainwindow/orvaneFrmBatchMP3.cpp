// The batch to MP3 files: each queued song's lyric, followed by the disclaimer, is shown to the
// user and handed with the full path of the song's file to the tag form, which writes it into
// the file's ID3v2.3 tag. The status line names each song handed over, or says why its lyric
// was not stored; the end line counts the songs not stored.
#include "mainwindow/IPodFolders.h"
#include "mainwindow/LyricText.h"
#include "mainwindow/LyricsReplies.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/forms/Dialogs.h"
#include "platform/text/Strings.h"
#include "tags/frmTagger.h"

#include <string_view>

namespace mainwindow {
namespace {

using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

// The text the tag receives: the lyric, cleaned as for every target (control characters gone,
// every line end CR LF) and with "&amp;" unescaped once, an empty line and the disclaimer;
// then every line feed removed and every carriage return made CR LF.
std::string TagText(const std::string& lyric) {
    std::string text = UnescapeAmpersands(CleanLyricText(lyric)) + "\r\n\r\n" + LyricsDisclaimer;
    text = platform::text::Replace(text, "\n", "");
    return platform::text::Replace(text, "\r", "\r\n");
}

// A song location from the iPod's database reaches a file below the iPod drive only when no
// name of it is "." or ".." and none holds a NUL byte (a name cut there could be "..").
bool StaysOnIPod(std::string_view location) {
    if (location.find('\0') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= location.size()) {
        const std::size_t end = location.find_first_of("\\/", start);
        const std::string_view name = location.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (name == "." || name == "..") {
            return false;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

// Takes the front location off songLocation2 when it has one.
void TakeFrontLocation(orvaneFrm& m) {
    if (m.songLocation2.ListCount() > 0) {
        m.songLocation2.RemoveItem(0);
    }
}

// The songs of one run whose lyric was handed over but not stored, for the run's end line.
struct NotStoredSongs {
    int count = 0;
    std::string last; // "<title> by <artist>; <reason>" of the last one
};

// One pass: the song at the front of the queue. A failure ends the batch; the song in hand
// leaves both lists, those behind it stay queued in pairs.
void DeliverFrontSong(orvaneFrm& m, NotStoredSongs& notStoredSongs) {
    const int queuedBefore = m.SyncUrlList.ListCount();
    bool locationTaken = false;
    const auto takeLocation = [&] {
        TakeFrontLocation(m);
        locationTaken = true;
    };
    try {
        m.FetchQueuedLyrics();
        if (m.syncLyrics.Text().find(NotFoundReply) != std::string::npos) {
            takeLocation();
            return;
        }
        if (m.syncLyrics.Text().empty()) {
            MsgBox("I could not find the selected song on the lyrics webserver. Message 711919",
                   MsgButtons::OK, MsgIcon::Information, "Song Not Found");
            takeLocation();
            return;
        }
        m.syncLyrics.SetText(TagText(m.syncLyrics.Text()));
        auto& tagger = tags::TaggerWindow();
        tagger.syncLyrics.SetText(m.syncLyrics.Text());
        MsgBox(m.syncLyrics.Text(), MsgButtons::OK);
        tagger.Show();
        const std::string location = m.songLocation2.List(0);
        std::string notStored = "its file lies outside the iPod";
        if (StaysOnIPod(location)) {
            tagger.loadit.SetText(IPodPath(location));
            notStored = tagger.LyricNotStoredReason();
        }
        takeLocation();
        const std::string song = m.syncTitle.Text() + " by " + m.syncArtist.Text();
        if (notStored.empty()) {
            m.syncStatus.SetCaption("Downloaded " + song + " to your iPod.");
        } else {
            ++notStoredSongs.count;
            notStoredSongs.last = song + "; " + notStored;
            m.syncStatus.SetCaption("Not stored: " + notStoredSongs.last + ".");
        }
    } catch (...) {
        if (!locationTaken && m.SyncUrlList.ListCount() < queuedBefore) {
            TakeFrontLocation(m);
        }
        throw;
    }
}

} // namespace

void orvaneFrm::writeID3_Click() {
    Operation([this] {
        if (!IsIPodConnected("34991b")) {
            return;
        }
        if (SyncUrlList.ListCount() == 0) {
            MsgBox("Sorry, but I could not one or all of the lyrics you are trying to download. "
                   "Either there is a specific problem with these lyrics or there is a problem "
                   "with the lyrics server. Please try again later. Message code a89398",
                   MsgButtons::OK, MsgIcon::Critical, "Unable to obtain lyrics");
            // With nothing queued, a front location belongs to no queued song; one that belongs
            // to a song checked meanwhile keeps its place beside it.
            if (songLocation2.ListCount() > syncListAddress.ListCount()) {
                songLocation2.RemoveItem(0);
            }
            return;
        }
        const int n = SyncUrlList.ListCount();
        NotStoredSongs notStored;
        for (int i = 0; i < n; ++i) {
            DeliverFrontSong(*this, notStored);
        }
        if (syncListAddress.ListCount() == 0) {
            // The end line never hides a song whose lyric was not stored.
            std::string end = "Lyric Download Complete.";
            if (notStored.count > 0) {
                end += " Not stored: " + std::to_string(notStored.count) + " of " +
                       std::to_string(n) + (n == 1 ? " song" : " songs") +
                       "; the last: " + notStored.last + ".";
            }
            syncStatus.SetCaption(end);
            if (tags::TaggerWindowLoaded()) {
                tags::TaggerWindow().Hide();
            }
        }
    });
}

} // namespace mainwindow
