#include "mainwindow/orvaneFrm.h"

namespace mainwindow {
namespace {

// Puts a control into its container at a place in twips.
void Place(platform::Control& c, platform::Control* container, int left, int top, int width,
           int height) {
    c.SetContainer(container);
    c.Move(left, top, width, height);
}

} // namespace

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
    searchPic.SetBackColor(kTabBarColor); // it lies over the tab bar, in front of it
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
    for (platform::Label* c :
         std::initializer_list<platform::Label*>{&featuredLbl, &songsLbl, &searchLbl, &Label1}) {
        c->SetFontSize(9);
        c->SetHandCursor(true);
        c->SetAlignment(platform::LabelAlignment::Center); // under the tab's picture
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
    ipodSongs.SetCheckboxes(true);
    ipodSongs.SetColumns({{"Title", 4200}, {"Artist", 4000}});
    Place(iPodMiniBoxSyncList, &ipodSongsFrame, 8160, 5880, 215, 285);
    iPodMiniBoxSyncList.SetPicture("ipod-small.png");
    iPodMiniBoxSyncList.SetVisible(false); // shown while the list has songs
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
    SearchResults.SetColumns({{"Artist", 2450}, {"Song Title", 5800}});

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

} // namespace mainwindow
