// The batch to MP3 files: each queued song's lyric, followed by the disclaimer, is shown to the
// user and handed with the full path of the song's file to the tag form, which writes it into
// the file's ID3v2.3 tag. The status line names each song handed over, or says why its lyric
// was not stored; the end line counts the songs that got no lyric and those not stored.
#include "mainwindow/IPodFolders.h"
#include "mainwindow/LyricText.h"
#include "mainwindow/LyricsReplies.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/forms/Dialogs.h"
#include "platform/fs/DriveWalk.h"
#include "platform/text/Strings.h"
#include "tags/frmTagger.h"

#include <string>
#include <string_view>
#include <utility>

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

// A song location from the iPod's database reaches a file below the iPod drive only when each
// of its names is one the drive's walk takes (no "." or "..", no NUL byte).
bool StaysOnIPod(std::string_view location) {
    std::size_t start = 0;
    while (start <= location.size()) {
        const std::size_t end = location.find_first_of("\\/", start);
        const std::string_view name = location.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!name.empty() && !platform::fs::IsNameBelowDrive(name)) {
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

// Songs of one run that the end line counts, and the words that name the last of them.
struct CountedSongs {
    int count = 0;
    std::string last;

    void Add(std::string song) {
        ++count;
        last = std::move(song);
    }
};

// The songs of one run that got no lyric, and those whose lyric was handed over but not
// stored ("<title> by <artist>; <reason>").
struct RunTally {
    CountedSongs noLyric;
    CountedSongs notStored;
};

// The song in hand for the end line: "<title> by <artist>" as the lyrics reply names it. A reply
// that names neither (the service's not-found reply) leaves the song list's row of the song's
// location to name it, and where no row holds it any more, the location itself.
std::string NoLyricSong(const orvaneFrm& m) {
    if (!m.syncTitle.Text().empty() || !m.syncArtist.Text().empty() ||
        m.songLocation2.ListCount() == 0) {
        return m.syncTitle.Text() + " by " + m.syncArtist.Text();
    }
    const std::string location = m.songLocation2.List(0);
    return m.ListedSong(m.songLocation1, location).value_or(location);
}

// " <label>: <count> of <total> song(s); the last: <last>." or nothing when none was counted.
std::string EndLineCount(const char* label, const CountedSongs& songs, int total) {
    if (songs.count == 0) {
        return "";
    }
    return std::string(" ") + label + ": " + std::to_string(songs.count) + " of " +
           std::to_string(total) + (total == 1 ? " song" : " songs") + "; the last: " + songs.last +
           ".";
}

// One pass: the song at the front of the queue. A failure ends the batch; the song in hand
// leaves both lists, those behind it stay queued in pairs.
void DeliverFrontSong(orvaneFrm& m, RunTally& tally) {
    const int queuedBefore = m.SyncUrlList.ListCount();
    bool locationTaken = false;
    const auto takeLocation = [&] {
        TakeFrontLocation(m);
        locationTaken = true;
    };
    try {
        m.FetchQueuedLyrics();
        if (m.syncLyrics.Text().find(NotFoundReply) != std::string::npos) {
            tally.noLyric.Add(NoLyricSong(m));
            takeLocation();
            return;
        }
        if (m.syncLyrics.Text().empty()) {
            tally.noLyric.Add(NoLyricSong(m));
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
            tally.notStored.Add(song + "; " + notStored);
            m.syncStatus.SetCaption("Not stored: " + tally.notStored.last + ".");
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
        RunTally tally;
        // The songs the sync's search found no hit for got no lyric either; they count among
        // the songs the user checked.
        for (const auto& song : SongsWithoutHit()) {
            tally.noLyric.Add(song);
        }
        const int checked = n + static_cast<int>(SongsWithoutHit().size());
        songsWithoutHit_.clear();
        for (int i = 0; i < n; ++i) {
            DeliverFrontSong(*this, tally);
        }
        if (syncListAddress.ListCount() == 0) {
            // The end line never hides a song that got no lyric or whose lyric was not stored.
            syncStatus.SetCaption("Lyric Download Complete." +
                                  EndLineCount("No lyric found", tally.noLyric, checked) +
                                  EndLineCount("Not stored", tally.notStored, checked));
            if (tags::TaggerWindowLoaded()) {
                tags::TaggerWindow().Hide();
            }
        }
    });
}

} // namespace mainwindow
