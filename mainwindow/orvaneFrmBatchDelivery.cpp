// The batch deliveries: each takes the queued songs from the front of SyncUrlList and
// songLocation2 together, fetches the lyrics and writes one note or contact card per song. A
// note or card that cannot be written stops the run at its song, with the failure's box.
#include "mainwindow/BlankPairs.h"
#include "mainwindow/IPodFolders.h"
#include "mainwindow/LyricsCard.h"
#include "mainwindow/LyricsNote.h"
#include "mainwindow/LyricsReplies.h"
#include "mainwindow/LyricsService.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/App.h"
#include "platform/forms/Dialogs.h"
#include "platform/http/Http.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include <exception>

namespace mainwindow {
namespace {

namespace text = platform::text;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

void ShowEmptyQueueBox() {
    MsgBox("I could not retrieve the lyrics address on the web. There may be a problem with our "
           "lyrics webserver. Please try again later..",
           MsgButtons::OK, MsgIcon::Critical, "Could not establish connection");
}

bool NoLyrics(const std::string& lyrics) {
    return lyrics.empty() || lyrics.find(NotFoundReply) != std::string::npos;
}

// A song whose note or card could not be written: the status line names it and the failure,
// then the failure's critical box gives its description.
void ReportNotStored(platform::Label& status, const std::string& song,
                     const std::string& description) {
    std::string reason = description;
    while (!reason.empty() && reason.back() == '.') {
        reason.pop_back();
    }
    status.SetCaption("Not stored: " + song + "; " + reason + ".");
    MsgBox(description, MsgButtons::OK, MsgIcon::Critical);
}

} // namespace

void orvaneFrm::FetchQueuedLyrics() {
    SyncUrlList.SetListIndex(0);
    if (songLocation2.ListCount() > 0) {
        songLocation2.SetListIndex(0);
    }
    const std::string hid = SyncUrlList.Text();
    std::string reply;
    platform::TryStep([&] { reply = platform::http::FetchUrlText(LyricsRequest(hid)); });
    SyncUrlList.RemoveItem(0);
    syncRaw.SetText(reply);
    std::string lyricsText = ExtractText(syncRaw.Text());
    lyricsText = text::Replace(lyricsText, text::FromAnsi("\xC2"), "");
    lyricsText = text::Replace(lyricsText, text::FromAnsi("\x92"), "");
    syncLyrics.SetText(lyricsText);
    syncTitle.SetText(ExtractTitle(syncRaw.Text()));
    syncArtist.SetText(ExtractArtist(syncRaw.Text()));
    syncArtist.SetText(text::RTrim(syncArtist.Text()));
    syncTitle.SetText(text::RTrim(syncTitle.Text()));
    syncArtist.SetText(DeleteBlankPairs(syncArtist.Text()));
}

void orvaneFrm::DeliverQueue(const char* folder, settings::DeliveryTarget target,
                             const std::function<void()>& showMissingFolder,
                             const std::function<void()>& write) {
    Operation([&] {
        if (!IsIPodConnected("34991b")) {
            return;
        }
        if (SyncUrlList.ListCount() == 0) {
            ShowEmptyQueueBox();
            return;
        }
        const int n = SyncUrlList.ListCount();
        for (int i = 0; i < n; ++i) {
            FetchQueuedLyrics();
            if (songLocation2.ListCount() > 0) {
                songLocation2.RemoveItem(0);
            }
            try {
                if (!IPodFolderExists(folder)) {
                    showMissingFolder();
                    return;
                }
                EnsureLyricsFolder(target, syncArtist.Text(), "82983");
                if (NoLyrics(syncLyrics.Text())) {
                    continue;
                }
                write();
            } catch (const std::exception& e) {
                // The run stops at this song and says so; the songs after it stay queued.
                ReportNotStored(syncStatus, syncTitle.Text() + " by " + syncArtist.Text(),
                                e.what());
                return;
            }
            syncStatus.SetCaption("Downloaded " + syncTitle.Text() + " by " + syncArtist.Text() +
                                  " to your iPod.");
        }
        if (syncListAddress.ListCount() == 0) {
            syncListAddress.Clear();
            songLocation2.Clear();
        }
    });
}

void orvaneFrm::NotesCMD_Click() {
    DeliverQueue(
        NotesFolder, settings::DeliveryTarget::Notes,
        [] {
            MsgBox("Sorry, but I could not find the Notes folder on your iPod. It is a strong "
                   "possibility that your iPod does not support the Notes feature. Please go "
                   "to settings and change your Save Lyrics To option to the \"Contacts\" "
                   "section. Error code #812zz",
                   MsgButtons::OK, MsgIcon::Critical, "No iPod Notes folder found");
        },
        [this] {
            syncLyrics.SetText(ConvertLyricsForNotes(syncLyrics.Text()));
            WriteLyricsNote(syncArtist.Text(), syncTitle.Text(), syncLyrics.Text(), true);
        });
}

void orvaneFrm::LyricsCmd_Click() {
    DeliverQueue(
        ContactsFolder, settings::DeliveryTarget::Contacts,
        [] {
            MsgBox("Sorry, but there was no iPod detected. Please make sure you have selected "
                   "the correct iPod drive (in Settings) and that it is connected to your "
                   "computer in disk mode. Message code: 3839c",
                   MsgButtons::OK, MsgIcon::Critical, "No iPod found");
        },
        [this] {
            syncLyrics.SetText(ConvertLyricsForContacts(syncLyrics.Text()));
            // This song's own parts: a short lyric after a long one leaves the rest empty.
            const CardParts parts = SplitIntoCardParts(syncLyrics.Text());
            WriteLyricsCard(syncArtist.Text(), syncTitle.Text(), parts);
        });
}

} // namespace mainwindow
