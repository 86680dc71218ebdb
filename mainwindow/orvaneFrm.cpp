#include "mainwindow/orvaneFrm.h"

#include "mainwindow/IPodFolders.h"
#include "mainwindow/LyricsCard.h"
#include "mainwindow/LyricsNote.h"
#include "mainwindow/LyricsReplies.h"
#include "mainwindow/LyricsService.h"
#include "mainwindow/TempFileReadBack.h"
#include "platform/App.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/EventLoop.h"
#include "platform/http/Http.h"
#include "platform/shell/Shell.h"
#include "platform/text/CodePage.h"
#include "settings/settings.h"

namespace mainwindow {
namespace {

namespace text = platform::text;
using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

constexpr int kEnterKey = 13;

// Puts a control into its container at a place in twips.
void Place(platform::Control& c, platform::Control* container, int left, int top, int width,
           int height) {
    c.SetContainer(container);
    c.Move(left, top, width, height);
}

std::string DeleteBlankPairs(const std::string& s) {
    return text::Replace(s, "  ", "");
}

} // namespace

std::string FeaturedPageUrl() {
    auto& s = settings::SettingsWindow();
    return settings::MakerSitePage("/orvane/lyrics/?version=") + UrlEncode(s.lblVersion.Caption()) +
           "+" + UrlEncode(s.lblBuild.Caption());
}

orvaneFrm::orvaneFrm() : Form("orvaneFrm") {
    Layout();
    Wire();
}

orvaneFrm::~orvaneFrm() = default;

void orvaneFrm::Layout() {
    SetCaption("Orvane");
    SetClientSize(8790, 8220);
    SetBackColor(0xFFFFFF);
    SetPicture("background.png");
    // A sizable border with a minimise button and no maximise button; the controls keep their
    // places whatever the size.
    SetFixedSize(false);

    // Tab bar.
    searchPic.Move(4320, 120, 975, 780);
    searchPic.SetPicture("search.png");
    Frame2.Move(0, 0, 8775, 1815);
    Frame2.SetBackColor(kTabBarColor);
    Frame2.SetPicture("tab-bar.png"); // the five separator lines
    Place(featuredPic, &Frame2, 480, 80, 660, 780);
    featuredPic.SetPicture("featured.png");
    Place(featuredLbl, &Frame2, 240, 960, 1320, 255);
    featuredLbl.SetCaption("Featured Lyrics");
    Place(songsPic, &Frame2, 2520, 120, 450, 690);
    songsPic.SetPicture("ipod.png");
    Place(songsLbl, &Frame2, 2160, 960, 1200, 255);
    songsLbl.SetCaption("Songs on iPod");
    Place(searchLbl, &Frame2, 4560, 960, 570, 255);
    searchLbl.SetCaption("Search");
    Place(settingsPic, &Frame2, 6600, 120, 795, 780);
    settingsPic.SetPicture("settings.png");
    Place(Label1, &Frame2, 6240, 960, 1545, 255);
    Label1.SetCaption("Settings and About");
    for (platform::Control* c :
         std::initializer_list<platform::Control*>{&featuredLbl, &songsLbl, &searchLbl, &Label1}) {
        c->SetFontSize(9);
        c->SetHandCursor(true);
    }
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &searchPic, &featuredPic, &songsPic, &settingsPic, &searchCmd, &searchMiniLogo,
             &itunesMiniLogo, &iPodMiniBox, &iPodMiniBoxSyncList}) {
        c->SetHandCursor(true);
    }
    featuredLbl.SetFontBold(true);
    Place(artistSearch, &Frame2, 120, 1440, 3615, 315);
    artistSearch.SetText("Artist");
    artistSearch.SetBackColor(kBoxWhite);
    Place(titleSearch, &Frame2, 3960, 1440, 3615, 315);
    titleSearch.SetText("Title");
    titleSearch.SetBackColor(kBoxWhite);
    Place(searchCmd, &Frame2, 7800, 1440, 855, 340);
    searchCmd.SetPicture("go.png");
    searchCmd.SetCaption("Search");

    // iPod song panel.
    ipodSongsFrame.Move(120, 1920, 8535, 6255);
    ipodSongsFrame.SetVisible(false);
    Place(ipodSongs, &ipodSongsFrame, 0, 0, 8505, 5700);
    ipodSongs.Checkboxes = true;
    ipodSongs.Columns = {{"Song Title", 4200}, {"Artist", 4000}};
    Place(iPodMiniBoxSyncList, &ipodSongsFrame, 8160, 5880, 215, 285);
    iPodMiniBoxSyncList.SetPicture("ipod-small.png");
    Place(ipodsongscount, &ipodSongsFrame, 0, 5760, 7000, 255);
    Place(syncStatus, &ipodSongsFrame, 0, 6000, 7000, 255);
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &searchContacts, &searchNotes, &NotesCMD, &writeID3}) {
        c->SetContainer(&ipodSongsFrame);
        c->SetVisible(false);
    }

    // Search panel with the lyrics view in front of the result list.
    songsFrame.Move(120, 1920, 8535, 6255);
    songsFrame.SetVisible(false);
    Place(lyricsFrame, &songsFrame, 0, 0, 8535, 6255);
    lyricsFrame.SetVisible(false);
    Place(lyrics, &lyricsFrame, 0, 0, 8535, 5775);
    lyrics.SetMultiLine(true);
    Place(downloadStatus, &lyricsFrame, 0, 5880, 6735, 255);
    Place(searchMiniLogo, &lyricsFrame, 7200, 5910, 285, 225);
    searchMiniLogo.SetPicture("search-small.png");
    Place(itunesMiniLogo, &lyricsFrame, 7680, 5880, 255, 280);
    itunesMiniLogo.SetPicture("itunes-small.png");
    Place(iPodMiniBox, &lyricsFrame, 8160, 5880, 215, 285);
    iPodMiniBox.SetPicture("ipod-small.png");
    Place(SearchResults, &songsFrame, 0, 0, 8505, 6150);
    SearchResults.Columns = {{"Artist", 2450}, {"Song Title", 5800}};

    // Featured panel.
    featuredFrame.Move(120, 1920, 8535, 6120);
    Place(featuredBrowser, &featuredFrame, 0, 0, 8535, 6145);
    Place(syncCmd, &featuredFrame, 0, 6300, 1200, 375);
    Place(LyricsCmd, &featuredFrame, 1320, 6300, 1200, 375);

    // Hidden working state: in the debug frame beside the window, outside the client area.
    Frame1.SetCaption("Debug Window");
    Frame1.Move(9000, 0, 6000, 8000);
    Frame1.SetVisible(false);
    int top = 240;
    for (platform::Control* c : std::initializer_list<platform::Control*>{
             &webResults, &rawLyrics, &songName, &artistName, &forSync, &iPodList, &songLocation1,
             &syncListAddress, &songLocation2, &SyncUrlList, &syncRaw, &syncLyrics, &syncTitle,
             &syncArtist}) {
        Place(*c, &Frame1, 120, top, 5700, 285);
        top += 360;
    }
    rawLyrics.SetMultiLine(true);
    lyricLink.Move(9000, 8400, 1500, 285);
    lyricLink.SetVisible(false);
    lyricLink.LinkTopic = "Quarnel|orvaneLinkfrm";
    lyricLink.LinkItem = "lyricUrl";
    itunesBrowser.Move(0, 0, 100, 100); // behind the tab bar
    itunesBrowser.SetVisible(false);
    itunesbrowser2.Move(0, -1000, 100, 100); // above the client area
    itunesbrowser2.SetVisible(false);

    // Stacking, front first: the song panel, the search panel (lyrics view before the result
    // list), the featured panel.
    const std::initializer_list<platform::Control*> frontToBack = {
        &searchPic,   &Frame2,        &ipodSongsFrame, &songsFrame,
        &lyricsFrame, &SearchResults, &featuredFrame,  &featuredBrowser};
    for (auto it = std::rbegin(frontToBack); it != std::rend(frontToBack); ++it) {
        BringToFront(**it);
    }
}

void orvaneFrm::Wire() {
    featuredPic.Click = [this] { featuredPic_Click(); };
    featuredLbl.Click = [this] { featuredLbl_Click(); };
    searchPic.Click = [this] { searchPic_Click(); };
    searchLbl.Click = [this] { searchLbl_Click(); };
    songsPic.Click = [this] { songsPic_Click(); };
    songsLbl.Click = [this] { songsLbl_Click(); };
    settingsPic.Click = [this] { settingsPic_Click(); };
    Label1.Click = [this] { Label1_Click(); };
    searchCmd.Click = [this] { searchCmd_Click(); };
    artistSearch.KeyDown = [this](int key, int shift) { artistSearch_KeyDown(key, shift); };
    titleSearch.KeyDown = [this](int key, int shift) { titleSearch_KeyDown(key, shift); };
    SearchResults.Click = [this] { SearchResults_Click(); };
    SearchResults.DblClick = [this] { SearchResults_DblClick(); };
    lyrics.Change = [this] { lyrics_Change(); };
    searchMiniLogo.Click = [this] { searchMiniLogo_Click(); };
    itunesMiniLogo.Click = [this] { itunesMiniLogo_Click(); };
    iPodMiniBox.Click = [this] { iPodMiniBox_Click(); };
    searchNotes.Click = [this] { searchNotes_Click(); };
    searchContacts.Click = [this] { searchContacts_Click(); };
    lyricLink.Change = [this] { lyricLink_Change(); };
    Timer2.Tick = [this] { Timer2_Timer(); };
}

// ---------------------------------------------------------------- load and unload

void orvaneFrm::Form_Load() {
    platform::TryStep([this] { featuredBrowser.Navigate(FeaturedPageUrl()); });
    if (platform::PreviousInstance("orvane")) {
        platform::End();
    }
    // The link relay registers the link scheme and hands over clicked links; the main
    // window works without it.
    platform::TryStep([] { platform::StartProgram(platform::ProgramFolder() / "quarnel", {}); });
    platform::DoEvents();
    platform::RunSteps({
        [] { settings::SyncIPodDrive(); },
        [this] { lyricLink.SetLinkMode(1); },
    });
}

void orvaneFrm::Form_Unload(int& /*cancel*/) {
    platform::TryStep([this] { lyricLink.SetText("kill"); });
    platform::TryStep([this] { lyricLink.LinkPoke(); });
    platform::End();
}

// ---------------------------------------------------------------- tabs

void orvaneFrm::SetTabLabels(bool songs, bool featured, bool search) {
    songsLbl.SetFontBold(songs);
    featuredLbl.SetFontBold(featured);
    searchLbl.SetFontBold(search);
}

void orvaneFrm::featuredPic_Click() {
    SetTabLabels(false, true, false);
    songsFrame.SetVisible(false);
    ipodSongsFrame.SetVisible(false);
    featuredFrame.SetVisible(true);
}

void orvaneFrm::featuredLbl_Click() {
    featuredPic_Click();
}

void orvaneFrm::searchPic_Click() {
    if (SearchResults.Count() == 0) {
        artistSearch.SetBackColor(kBoxPaleYellow);
        titleSearch.SetBackColor(kBoxPaleYellow);
        songsFrame.SetVisible(false);
        lyricsFrame.SetVisible(false);
        SetTabLabels(false, false, true);
        return;
    }
    songsFrame.SetVisible(true);
    ipodSongsFrame.SetVisible(false);
    featuredFrame.SetVisible(false);
    SetTabLabels(false, false, true);
    artistSearch.SetBackColor(kBoxWhite);
    titleSearch.SetBackColor(kBoxWhite);
}

void orvaneFrm::searchLbl_Click() {
    searchPic_Click();
}

void orvaneFrm::songsLbl_Click() {
    songsPic_Click();
}

void orvaneFrm::songsPic_Click() {
    // The iPod song list arrives with the song list panel's own handlers.
}

void orvaneFrm::settingsPic_Click() {
    settings::SettingsWindow().Show(false);
}

void orvaneFrm::Label1_Click() {
    settingsPic_Click();
}

// ---------------------------------------------------------------- operations

void orvaneFrm::Operation(const std::function<void()>& body) {
    ++busy_;
    try {
        body();
    } catch (...) {
        --busy_;
        throw;
    }
    --busy_;
    if (busy_ == 0 && linkWaiting_) {
        linkWaiting_ = false;
        platform::Loop().Post([] {
            if (platform::FormInstance<orvaneFrm>::Exists()) {
                MainWindow().lyricLink_Change();
            }
        });
    }
}

void orvaneFrm::Delivery(const std::function<void()>& body) {
    Operation([&] {
        try {
            body();
        } catch (const std::exception& e) {
            MsgBox(e.what(), MsgButtons::OK, MsgIcon::Critical);
        }
    });
}

// ---------------------------------------------------------------- search and lyrics view

void orvaneFrm::searchCmd_Click() {
    Operation([this] {
        if (artistSearch.Text() == "Artist") {
            artistSearch.SetBackColor(kBoxPaleYellow);
            return;
        }
        artistSearch.SetBackColor(kBoxWhite);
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
        if (titleSearch.Text().empty() || titleSearch.Text() == "Title") {
            titleSearch.SetBackColor(kBoxPaleYellow);
            return;
        }
        titleSearch.SetBackColor(kBoxWhite);

        titleSearch.AddItem(titleSearch.Text());
        artistSearch.AddItem(artistSearch.Text());
        SearchResults.Clear();
        webResults.Clear();

        std::vector<SearchHit> hits;
        platform::TryStep([&] {
            const std::string reply = platform::http::FetchUrlText(
                SearchRequest(artistSearch.Text(), titleSearch.Text()));
            hits = ParseSearchReply(ReadBackThroughTempFile(reply));
        });
        for (const auto& hit : hits) {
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
    if (SearchResults.Count() > 0 && SearchResults.SelectedIndex() >= 0) {
        platform::TryStep([this] { webResults.SetListIndex(SearchResults.SelectedIndex()); });
    }
}

void orvaneFrm::SearchResults_DblClick() {
    if (SearchResults.Count() == 0 || SearchResults.SelectedIndex() < 0) {
        return;
    }
    Operation([this] {
        if (platform::TryStep([this] { webResults.SetListIndex(SearchResults.SelectedIndex()); })) {
            FetchAndShowLyrics(webResults.Text(), "Click on the iPod to download these lyrics");
        }
    });
}

void orvaneFrm::FetchAndShowLyrics(const std::string& hid, const std::string& statusText) {
    Operation([&] {
        platform::TryStep(
            [&] { rawLyrics.SetText(platform::http::FetchUrlText(LyricsRequest(hid))); });
        platform::TryStep([&] {
            lyrics.SetText(ExtractText(rawLyrics.Text()));
            lyrics.SetText(text::Replace(lyrics.Text(), text::FromAnsi("\xC2"), ""));
            lyrics.SetText(text::Replace(lyrics.Text(), text::FromAnsi("\x92"), ""));
        });
        platform::TryStep([&] {
            songName.SetText(ExtractTitle(rawLyrics.Text()));
            artistName.SetText(ExtractArtist(rawLyrics.Text()));
            artistName.SetText(text::RTrim(artistName.Text()));
            songName.SetText(text::RTrim(songName.Text()));
        });
        if (lyrics.Text().empty()) {
            MsgBox("Sorry, but I could not retrieve these lyrics. Either there is a specific "
                   "problem with these lyrics or there is a problem with the lyrics server. "
                   "Please try again later.",
                   MsgButtons::OK, MsgIcon::Critical, "Unable to obtain lyrics");
            return;
        }
        platform::RunSteps({
            [&] {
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
    itunesBrowser.Navigate(settings::MakerSitePage("/orvane/lyrics/count.php?artist=") +
                           UrlEncode(artist) + "&title=" + UrlEncode(title) +
                           "&code=" + UrlEncode(hid));
}

void orvaneFrm::lyrics_Change() {
    downloadStatus.SetCaption("");
}

void orvaneFrm::searchMiniLogo_Click() {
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
    itunesbrowser2.Navigate(settings::MakerSitePage("/orvane/lyrics/itunes.php?artist=") +
                            UrlEncode(artistName.Text()) + "&song=" + UrlEncode(songName.Text()));
    MsgBox("You have clicked an iTunes link. iTunes will now open displaying the song you "
           "requested.",
           MsgButtons::OK, MsgIcon::Information, "iTunes Link Request");
}

// ---------------------------------------------------------------- link hand-over

void orvaneFrm::Timer2_Timer() {
    if (lyricLink.LinkMode() == 0) {
        platform::TryStep([this] { lyricLink.SetLinkMode(1); });
    }
}

void orvaneFrm::ActivateRelayLink() {
    platform::TryStep([this] { lyricLink.SetLinkMode(0); });
    platform::TryStep([this] { lyricLink.SetLinkMode(1); });
}

void orvaneFrm::lyricLink_Change() {
    if (lyricLink.Text().find("-find") == std::string::npos) {
        return;
    }
    if (Busy()) {
        linkWaiting_ = true; // taken right after the running operation
        return;
    }
    Operation([this] {
        platform::RunSteps({
            [this] { lyricLink.SetText(text::Replace(lyricLink.Text(), " -find", "")); },
            [this] { lyricLink.SetText(text::Replace(lyricLink.Text(), "-find", "")); },
            [this] {
                FetchAndShowLyrics(lyricLink.Text(), "Click the iPod to download these lyrics");
            },
        });
    });
}

// ---------------------------------------------------------------- single-song delivery

void orvaneFrm::iPodMiniBox_Click() {
    Delivery([this] {
        artistName.SetText(DeleteBlankPairs(artistName.Text()));
        const auto& s = settings::SettingsWindow();
        const std::string target = s.saveLyricsTo.Text();
        const std::string same = s.usesame.Text();
        if (target == "MP3") {
            MsgBox("In the settings area you have selected to have your lyrics downloaded to MP3 "
                   "files. This feature is not available when using the individual song search. "
                   "I will now attempt to download the lyrics to your iPods Notes or Contacts "
                   "directory.",
                   MsgButtons::OK, MsgIcon::Information, "Cant download to MP3 files");
            if (IPodFolderExists(NotesFolder)) {
                searchNotes_Click();
            } else if (IPodFolderExists(ContactsFolder)) {
                searchContacts_Click();
            } else {
                MsgBox("Your iPod  could not be detected. Please make sure it is connected to your "
                       "computer and that you have selected the proper drive in the settings "
                       "area. Error code: z92999",
                       MsgButtons::OK, MsgIcon::Critical, "iPod not detected");
            }
            return;
        }
        if (target == "Contacts" && same == "Yes") {
            searchContacts_Click();
            return;
        }
        if (target == "Notes" && same == "Yes") {
            searchNotes_Click();
            return;
        }
        if (same == "No") {
            searchNotes_Click();
        }
    });
}

void orvaneFrm::searchNotes_Click() {
    Delivery([this] {
        artistName.SetText(DeleteBlankPairs(artistName.Text()));
        forSync.SetText(lyrics.Text());
        if (!IsIPodConnected("349rta91b")) {
            return;
        }
        if (!IPodFolderExists(NotesFolder)) {
            MsgBox("I could not find your iPods Notes folder. I will now check to see if your iPod "
                   "is a older version and if it has a Contacts folder.",
                   MsgButtons::OK, MsgIcon::Critical, "Notes folder not found");
            searchContacts_Click();
            return;
        }
        EnsureLyricsFolder(NotesTarget, artistName.Text(), "82df983");
        forSync.SetText(ConvertLyricsForNotes(forSync.Text()));
        WriteLyricsNote(artistName.Text(), songName.Text(), forSync.Text(), false);
        downloadStatus.SetCaption(songName.Text() + " by " + artistName.Text() +
                                  " has been downloaded to your iPod's Notes folder.");
    });
}

void orvaneFrm::searchContacts_Click() {
    Delivery([this] {
        artistName.SetText(DeleteBlankPairs(artistName.Text()));
        if (!IPodFolderExists(ContactsFolder)) {
            MsgBox("Sorry, but there was no iPod detected. Please make sure you have selected the "
                   "correct iPod drive (in Settings) and that it is connected to your computer in "
                   "disk mode. Message code: 3839",
                   MsgButtons::OK, MsgIcon::Critical, "No iPod found");
            return;
        }
        EnsureLyricsFolder(ContactsTarget, artistName.Text(), "82983");
        if (lyrics.Text().empty()) {
            MsgBox("Sorry but there are no lyrics available to download to your iPod. Please redo "
                   "your search. Message code: 59025",
                   MsgButtons::OK, MsgIcon::Critical, "Lyrics not available");
            return;
        }
        downloadStatus.SetCaption("Downloading " + artistName.Text() + " - " + songName.Text() +
                                  " to your iPod.");
        forSync.SetText(ConvertLyricsForContacts(lyrics.Text()));
        const auto parts = SplitIntoCardParts(forSync.Text());
        WriteLyricsCard(artistName.Text(), songName.Text(), parts);
        downloadStatus.SetCaption(songName.Text() + " by " + artistName.Text() +
                                  " has been downloaded to your iPod's Contacts folder.");
    });
}

orvaneFrm& MainWindow() {
    return platform::FormInstance<orvaneFrm>::Get();
}

} // namespace mainwindow
