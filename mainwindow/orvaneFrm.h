#pragma once
// The main window: tab bar, featured page, search panel with result list and lyrics view,
// the iPod song panel, and the hidden controls that hold the working state of a search, a
// lyrics view and a batch.
#include "platform/forms/CommandButton.h"
#include "platform/forms/Form.h"
#include "platform/forms/ItemLists.h"
#include "platform/forms/Label.h"
#include "platform/forms/ListView.h"
#include "platform/forms/Panels.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"
#include "platform/forms/WebBrowser.h"
#include "settings/DeliveryTarget.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ipoddb {
class clsITunesDB;
}

namespace mainwindow {

// Colours as 0xRRGGBB.
inline constexpr platform::Color kTabBarColor = 0xE7F8FF;
inline constexpr platform::Color kBoxWhite = 0xFFFFFF;
inline constexpr platform::Color kBoxPaleYellow = 0xFFFF80;
inline constexpr platform::Color kStatusBlue = 0x097BC6;

class orvaneFrm : public platform::Form {
public:
    orvaneFrm();
    ~orvaneFrm() override;

    // ---- tab bar ----
    platform::PictureBox searchPic{*this, "searchPic"};
    platform::Frame Frame2{*this, "Frame2"};
    platform::PictureBox featuredPic{*this, "featuredPic"};
    platform::Label featuredLbl{*this, "featuredLbl"};
    platform::PictureBox songsPic{*this, "songsPic"};
    platform::Label songsLbl{*this, "songsLbl"};
    platform::Label searchLbl{*this, "searchLbl"};
    platform::PictureBox settingsPic{*this, "settingsPic"};
    platform::Label Label1{*this, "Label1"};
    platform::ComboBox artistSearch{*this, "artistSearch"};
    platform::ComboBox titleSearch{*this, "titleSearch"};
    platform::PictureBox searchCmd{*this, "searchCmd"};

    // ---- iPod song panel ----
    platform::PictureBox ipodSongsFrame{*this, "ipodSongsFrame"};
    platform::ListView ipodSongs{*this, "ipodSongs"};
    platform::PictureBox iPodMiniBoxSyncList{*this, "iPodMiniBoxSyncList"};
    platform::Label ipodsongscount{*this, "ipodsongscount"};
    platform::Label syncStatus{*this, "syncStatus"};
    platform::CommandButton searchContacts{*this, "searchContacts"};
    platform::CommandButton searchNotes{*this, "searchNotes"};
    platform::CommandButton NotesCMD{*this, "NotesCMD"};
    platform::CommandButton writeID3{*this, "writeID3"};

    // ---- search panel ----
    platform::PictureBox songsFrame{*this, "songsFrame"};
    platform::PictureBox lyricsFrame{*this, "lyricsFrame"};
    platform::TextBox lyrics{*this, "lyrics"};
    platform::Label downloadStatus{*this, "downloadStatus"};
    platform::PictureBox searchMiniLogo{*this, "searchMiniLogo"};
    platform::PictureBox itunesMiniLogo{*this, "itunesMiniLogo"};
    platform::PictureBox iPodMiniBox{*this, "iPodMiniBox"};
    platform::ListView SearchResults{*this, "SearchResults"};

    // ---- featured panel ----
    platform::PictureBox featuredFrame{*this, "featuredFrame"};
    platform::WebBrowser featuredBrowser{*this, "featuredBrowser"};
    platform::CommandButton syncCmd{*this, "syncCmd"};
    platform::CommandButton LyricsCmd{*this, "LyricsCmd"};

    // ---- hidden working state ----
    platform::Frame Frame1{*this, "Frame1"};
    platform::ListBox webResults{*this, "webResults"};
    platform::TextBox rawLyrics{*this, "rawLyrics"};
    platform::TextBox songName{*this, "songName"};
    platform::TextBox artistName{*this, "artistName"};
    platform::TextBox forSync{*this, "forSync"};
    platform::ListBox iPodList{*this, "iPodList"};
    platform::ListBox songLocation1{*this, "songLocation1"};
    platform::ListBox syncListAddress{*this, "syncListAddress"};
    platform::ListBox songLocation2{*this, "songLocation2"};
    platform::ListBox SyncUrlList{*this, "SyncUrlList"};
    platform::TextBox syncRaw{*this, "syncRaw"};
    platform::TextBox syncLyrics{*this, "syncLyrics"};
    platform::TextBox syncTitle{*this, "syncTitle"};
    platform::TextBox syncArtist{*this, "syncArtist"};
    platform::TextBox lyricLink{*this, "lyricLink"};
    platform::WebBrowser itunesBrowser{*this, "itunesBrowser"};
    platform::WebBrowser itunesbrowser2{*this, "itunesbrowser2"};

    platform::Timer Timer2{*this, "Timer2", 10, true};
    platform::Timer retrieveTmr{*this, "retrieveTmr", 100, true};

    // ---- frame: tabs, load and unload ----
    void featuredPic_Click();
    void featuredLbl_Click();
    void searchPic_Click();
    void searchLbl_Click();
    void songsLbl_Click();
    void settingsPic_Click();
    void Label1_Click();

    // ---- search and lyrics view ----
    void searchCmd_Click();
    void artistSearch_KeyDown(int keyCode, int shift);
    void titleSearch_KeyDown(int keyCode, int shift);
    void SearchResults_Click();
    void SearchResults_DblClick();
    void FetchAndShowLyrics(const std::string& hid, const std::string& statusText);
    void ReportLyricsView(const std::string& artist, const std::string& title,
                          const std::string& hid);
    void lyrics_Change();
    void searchMiniLogo_Click();
    void itunesMiniLogo_Click();
    void ShowSearchResultsPage();

    // ---- link hand-over ----
    void Timer2_Timer();
    void lyricLink_Change();
    void ActivateRelayLink();

    // ---- single-song delivery ----
    void iPodMiniBox_Click();
    void searchNotes_Click();
    void searchContacts_Click();

    // ---- iPod song list and sync selection ----
    void songsPic_Click();
    void ipodSongs_Click();
    void ipodSongs_ItemClick(int item);
    void ipodSongs_ItemCheck(int item);
    void retrieveTmr_Timer();

    // ---- batch search and dispatch ----
    void iPodMiniBoxSyncList_Click();
    void syncCmd_Click();

    // ---- batch delivery ----
    void NotesCMD_Click();
    void LyricsCmd_Click();
    void writeID3_Click();
    // The first steps for the song at the front of the delivery queue: fills syncRaw,
    // syncLyrics, syncTitle and syncArtist and takes the lyrics id off SyncUrlList.
    void FetchQueuedLyrics();

    // The database object of the last listing (null before the first).
    ipoddb::clsITunesDB* iTunesDB() const { return iTunesDB_.get(); }
    // True from the click on the sync picture until the batch it started has ended.
    bool BatchRunning() const { return batchRunning_; }

    // True while a search, lyrics fetch, sync or delivery runs (a link waits for its end).
    bool Busy() const { return busy_ > 0; }

    // "<title> by <artist>" of the song list's row whose entry in column (iPodList or
    // songLocation1, which run beside the rows) is value; nothing when no row has it.
    std::optional<std::string> ListedSong(const platform::ListBox& column,
                                          const std::string& value) const;
    // The songs of the last sync for which the lyrics service found no hit ("<title> by
    // <artist>"), in the order searched; the MP3 batch's end line counts them.
    const std::vector<std::string>& SongsWithoutHit() const { return songsWithoutHit_; }

protected:
    void Form_Load() override;
    void Form_Unload(int& cancel) override;

private:
    void Layout();
    void Wire();
    void SetTabLabels(bool songs, bool featured, bool search);
    // Puts the featured page in front after a listing that could not show songs.
    void BackToFeaturedPage();
    void ListIPodSongs();
    // Runs one user operation; a link that arrives meanwhile is taken after it.
    void Operation(const std::function<void()>& body);
    // The batch to Notes or Contacts: every queued song fetched and, when it has lyrics, handed
    // to write; stops after showMissingFolder when the iPod lacks folder.
    void DeliverQueue(const char* folder, settings::DeliveryTarget target,
                      const std::function<void()>& showMissingFolder,
                      const std::function<void()>& write);
    // Runs a delivery handler; a failure ends it with a critical box giving its description.
    void Delivery(const std::function<void()>& body);

    int busy_ = 0;
    bool linkWaiting_ = false;
    bool batchRunning_ = false;
    std::vector<std::string> songsWithoutHit_;
    std::unique_ptr<ipoddb::clsITunesDB> iTunesDB_;
};

orvaneFrm& MainWindow();

// The address of the featured page: MakerSiteAddress + "/orvane/lyrics/?version=2.2+RDQxx01".
std::string FeaturedPageUrl();

} // namespace mainwindow
