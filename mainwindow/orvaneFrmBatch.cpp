// The batch sync: the search for every selected song, which queues the lyrics id of its first
// hit beside the song's location, and the dispatch to the delivery of the chosen target.
#include "mainwindow/IPodFolders.h"
#include "mainwindow/LyricsReplies.h"
#include "mainwindow/LyricsService.h"
#include "mainwindow/TempFileReadBack.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/App.h"
#include "platform/forms/Dialogs.h"
#include "platform/http/Http.h"
#include "settings/DeliveryTarget.h"
#include "settings/settings.h"

namespace mainwindow {
namespace {

using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::TryStep;

// Marks a batch as running for as long as it lives.
class BatchMark {
public:
    // The destructor clears the flag on every exit from the owning scope, including an exception
    // unwinding through it.
    explicit BatchMark(bool& running) : running_(running) { running_ = true; }
    ~BatchMark() { running_ = false; }
    // Copying is deleted, so no second mark can clear the shared flag while the first one still
    // lives.
    BatchMark(const BatchMark&) = delete;
    BatchMark& operator=(const BatchMark&) = delete;

private:
    bool& running_;
};

} // namespace

// Only this entry point checks the flag; syncCmd_Click called directly neither checks nor sets it.
void orvaneFrm::iPodMiniBoxSyncList_Click() {
    if (batchRunning_) {
        return; // one batch at a time; the click starts nothing
    }
    // The mark lives until the return, so the flag stays set through the search and the delivery
    // that syncCmd_Click starts.
    const BatchMark mark(batchRunning_);
    syncCmd_Click();
}

void orvaneFrm::syncCmd_Click() {
    Operation([this] {
        MsgBox("Orvane will now begin downloading the lyrics to the songs you have selected to "
               "your iPod. This process may take a few minutes depending on things such as your "
               "internet connection and computer speed. Please do not disconnect your iPod",
               MsgButtons::OK, MsgIcon::Information, "Syncing Begining");
        // When no iPod is reported, the batch ends before any list is touched.
        if (!IsIPodConnected("34991d")) {
            return;
        }
        if (syncListAddress.ListCount() == 0) {
            MsgBox("You have not selected any song lyrics to be put on your iPod.", MsgButtons::OK,
                   MsgIcon::Critical, "Please check up to 10 songs...");
            return;
        }

        // The count is taken once because each pass removes row 0. With 4 songs, a loop that
        // tested ListCount() would stop after 2 passes, when i is 2 and 2 rows remain.
        const int n = syncListAddress.ListCount();
        // Cleared here so that it holds only this run's misses, which writeID3_Click later counts
        // as songs with no lyric.
        songsWithoutHit_.clear();
        for (int i = 0; i < n; ++i) {
            std::string query;
            // Always row 0, since the previous pass removed the row it read.
            TryStep([&] { query = syncListAddress.List(0); });
            std::string hid;
            TryStep([&] {
                const std::string reply =
                    platform::http::FetchUrlText(SearchRequestForQuery(query));
                const auto hits = ParseSearchReply(ReadBackThroughTempFile(reply));
                if (!hits.empty()) {
                    // Only the first hit is queued; any further hits are dropped.
                    hid = hits.front().hid;
                }
            });
            if (!hid.empty()) {
                // The song's location, first of the selection's run, now belongs to this entry.
                TryStep([&] { SyncUrlList.AddItem(hid); });
            } else {
                // The song is named by its iPodList row when one matches the query, otherwise by
                // the query itself.
                songsWithoutHit_.push_back(ListedSong(iPodList, query).value_or(query));
                // The locations pair up with the queued ids, so this song's location sits at the
                // index equal to the number already queued. With two hits queued, a miss on the
                // third song removes location 2.
                TryStep([&] { songLocation2.RemoveItem(SyncUrlList.ListCount()); });
            }
            TryStep([&] { syncListAddress.RemoveItem(0); });
        }
        TryStep([this] {
            for (int row = 0; row < ipodSongs.Count(); ++row) {
                if (ipodSongs.Item(row).checked) {
                    ipodSongs.SetChecked(row, false);
                }
            }
        });

        // If any selection rows survived their removal, no delivery starts and the queue stays as
        // built.
        if (syncListAddress.ListCount() != 0) {
            return;
        }
        using settings::DeliveryTarget;
        // DeliveryTarget::None leaves the queued ids and locations in place.
        switch (settings::SettingsWindow().Target()) {
        case DeliveryTarget::MP3:
            TryStep([this] { syncStatus.SetCaption("Downloading lyrics to iPod (MP3s)"); });
            // writeID3_Click consumes SyncUrlList and songLocation2 in pairs and also reads the
            // songs this run found no hit for.
            TryStep([this] { writeID3_Click(); });
            break;
        case DeliveryTarget::Notes:
            TryStep([this] { syncStatus.SetCaption("Downloading lyrics to iPod (Notes)"); });
            TryStep([this] { NotesCMD_Click(); });
            break;
        case DeliveryTarget::Contacts:
            TryStep([this] { syncStatus.SetCaption("Downloading lyrics to iPod (Contacts)"); });
            TryStep([this] { LyricsCmd_Click(); });
            break;
        case DeliveryTarget::None:
            break;
        }
    });
}

} // namespace mainwindow
