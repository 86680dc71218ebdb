// The "Songs on iPod" page: the listing of the iPod's songs, the sync selection built from
// the user's check marks, and the count line.
#include "ipoddb/clsITunesDB.h"
#include "mainwindow/IPodFolders.h"
#include "mainwindow/SongQuery.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/App.h"
#include "platform/forms/Dialogs.h"

#include <exception>

namespace mainwindow {
namespace {

using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;
using platform::MsgResult;

} // namespace

void orvaneFrm::songsPic_Click() {
    Operation([this] {
        const auto showPage = [this] {
            ipodSongsFrame.SetVisible(true);
            SetTabLabels(true, false, false);
        };
        if (ipodSongs.Count() == 0) {
            if (MsgBox("Would you like to retrieve the songs off of your iPod? Depending on the "
                       "speed of your computer, this process might take upto 1 minute. Continue?",
                       MsgButtons::YesNo, MsgIcon::Question,
                       "Get Songs Off iPod") == MsgResult::No) {
                featuredPic_Click();
                return;
            }
            showPage();
        } else {
            const MsgResult again =
                MsgBox("You have already retrieved songs from your iPod. Would you like to clear "
                       "the current list and get the songs off of your iPod again?",
                       MsgButtons::YesNo, MsgIcon::Question, "Sync Again?");
            showPage();
            if (again == MsgResult::No) {
                return;
            }
            ipodSongs.Clear();
            iPodList.Clear();
            // The selection's locations are the last ones; the queued songs' locations in
            // front of them stay, the one of a song being delivered included.
            for (int j = syncListAddress.ListCount(); j > 0 && songLocation2.ListCount() > 0; --j) {
                songLocation2.RemoveItem(songLocation2.ListCount() - 1);
            }
            syncListAddress.Clear();
            songLocation1.Clear();
        }
        if (!IsIPodConnected("74991")) {
            BackToFeaturedPage();
            return;
        }
        try {
            ListIPodSongs();
        } catch (const std::exception& e) {
            MsgBox(e.what(), MsgButtons::OK, MsgIcon::Critical);
            return;
        }
        if (iPodList.ListCount() == 0) {
            iPodMiniBoxSyncList.SetVisible(false);
            featuredBrowser.SetVisible(true);
            BackToFeaturedPage();
        } else {
            iPodMiniBoxSyncList.SetVisible(true);
        }
    });
}

void orvaneFrm::BackToFeaturedPage() {
    SetTabLabels(false, true, false);
    ipodSongsFrame.SetVisible(false);
    featuredFrame.SetVisible(true);
}

void orvaneFrm::ListIPodSongs() {
    iTunesDB_ = std::make_unique<ipoddb::clsITunesDB>();
    iTunesDB_->ParseDBFile();
    if (!iTunesDB_->DatabaseFound()) {
        return; // gone since the iPod was found: its box said so, and there is nothing to list
    }
    const auto all = iTunesDB_->GetPlaylist(0);
    const auto n = static_cast<std::int32_t>(all->songs.size());
    for (std::int32_t i = 0; i < n; ++i) {
        const auto song = iTunesDB_->GetSong(i);
        ipodSongs.Add(song->Title, {song->Artist});
        iPodList.AddItem(SongQuery(song->Artist, song->Title));
        songLocation1.AddItem(song->filename);
    }
}

std::optional<std::string> orvaneFrm::ListedSong(const platform::ListBox& column,
                                                 const std::string& value) const {
    for (int row = 0; row < column.ListCount() && row < ipodSongs.Count(); ++row) {
        if (column.List(row) == value) {
            const auto& item = ipodSongs.Item(row);
            return item.text + " by " + (item.subItems.empty() ? "" : item.subItems[0]);
        }
    }
    return std::nullopt;
}

void orvaneFrm::ipodSongs_ItemCheck(int item) {
    ipodSongs.SetSelectedIndex(item);
    iPodList.SetListIndex(item);
    songLocation1.SetListIndex(item);
    const std::string query = iPodList.List(item);

    // A song already in the selection leaves it, whatever its check mark shows now. The
    // selection's locations are the last ones of songLocation2: in front of them stand those
    // of the queued songs and, while a batch delivers one, that song's own.
    const int queued = songLocation2.ListCount() - syncListAddress.ListCount();
    for (int j = 0; j < syncListAddress.ListCount(); ++j) {
        if (syncListAddress.List(j) == query) {
            syncListAddress.RemoveItem(j);
            songLocation2.RemoveItem(queued + j);
            return;
        }
    }
    if (syncListAddress.ListCount() >= SyncSelectionLimit) {
        MsgBox("There is a 15 lyric download limit. Please select 15 lyrics, Sync them to your "
               "iPod, and then select another 15.",
               MsgButtons::OK, MsgIcon::Critical, "Download limit reached");
        ipodSongs.SetChecked(item, false);
        return;
    }
    syncListAddress.AddItem(query);
    syncListAddress.SetListIndex(0);
    songLocation2.AddItem(songLocation1.List(item));
    syncStatus.SetCaption("Click the iPod to download lyrics");
    syncStatus.SetForeColor(kStatusBlue);
    syncStatus.SetFontBold(true);
}

void orvaneFrm::ipodSongs_Click() {
    platform::TryStep([this] { songLocation1.SetListIndex(ipodSongs.SelectedIndex()); });
}

void orvaneFrm::ipodSongs_ItemClick(int /*item*/) {
    // The clicked row is the list's selected row.
    platform::RunSteps({
        [this] { iPodList.SetListIndex(ipodSongs.SelectedIndex()); },
        [this] { songLocation1.SetListIndex(ipodSongs.SelectedIndex()); },
    });
}

void orvaneFrm::retrieveTmr_Timer() {
    if (ipodSongs.Count() == 0) {
        ipodsongscount.SetCaption("");
        return;
    }
    ipodsongscount.SetCaption(std::to_string(ipodSongs.Count()) + " songs found on your iPod, " +
                              std::to_string(syncListAddress.ListCount()) + " selected.");
}

} // namespace mainwindow
