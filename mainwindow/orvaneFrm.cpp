/*
 * Sets up the main window. The constructor lays out the controls and binds each control event to
 * its handler. Form_Load and Form_Unload handle start-up and shut-down, and the tab handlers
 * switch which panel frames are visible. User operations run through Operation, which counts
 * nesting in busy_. When the outermost operation ends with linkWaiting_ set, Operation posts
 * lyricLink_Change to the event loop, so a link that arrived meanwhile is handled afterwards.
 * Delivery wraps Operation and shows any std::exception in a critical message box.
 */
#include "mainwindow/orvaneFrm.h"

#include "ipoddb/clsITunesDB.h"
#include "mainwindow/LyricsService.h"
#include "platform/App.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/EventLoop.h"
#include "platform/shell/Shell.h"
#include "settings/settings.h"

namespace mainwindow {
namespace {

using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

} // namespace

std::string FeaturedPageUrl() {
    // Version and build captions come from the settings window; each is encoded on its own and
    // they are joined with "+".
    auto& s = settings::SettingsWindow();
    return settings::MakerSitePage("/orvane/lyrics/?version=") + UrlEncode(s.lblVersion.Caption()) +
           "+" + UrlEncode(s.lblBuild.Caption());
}

orvaneFrm::orvaneFrm() : Form("orvaneFrm") {
    Layout();
    Wire();
}

orvaneFrm::~orvaneFrm() = default;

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
    // A click first reports the selected index to the item handler, then runs the plain click
    // handler.
    ipodSongs.Click = [this] {
        ipodSongs_ItemClick(ipodSongs.SelectedIndex());
        ipodSongs_Click();
    };
    ipodSongs.ItemCheck = [this](int item) { ipodSongs_ItemCheck(item); };
    retrieveTmr.Tick = [this] { retrieveTmr_Timer(); };
    iPodMiniBoxSyncList.Click = [this] { iPodMiniBoxSyncList_Click(); };
    syncCmd.Click = [this] { syncCmd_Click(); };
    NotesCMD.Click = [this] { NotesCMD_Click(); };
    LyricsCmd.Click = [this] { LyricsCmd_Click(); };
    writeID3.Click = [this] { writeID3_Click(); };
}

// ---------------------------------------------------------------- load and unload

void orvaneFrm::Form_Load() {
    platform::TryStep([this] { featuredBrowser.Navigate(FeaturedPageUrl()); });
    // The featured page is requested before this check, so a second instance asks for it and then
    // ends.
    if (platform::PreviousInstance("orvane")) {
        platform::End();
    }
    // The link relay registers the link scheme and hands over clicked links; the main
    // window works without it.
    platform::TryStep([] { platform::StartProgram(platform::ProgramFolder() / "quarnel", {}); });
    // Pending events are handled before the settings sync and the link mode.
    platform::DoEvents();
    platform::RunSteps({
        [] { settings::SyncIPodDrive(); },
        [this] { lyricLink.SetLinkMode(1); },
    });
}

void orvaneFrm::Form_Unload(int& /*cancel*/) {
    // The text is set before the poke that follows.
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
    // With no results, both search boxes turn pale yellow and the songs and lyrics frames are
    // hidden. ipodSongsFrame and featuredFrame are left as they are.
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

void orvaneFrm::settingsPic_Click() {
    settings::SettingsWindow().Show(false);
}

void orvaneFrm::Label1_Click() {
    settingsPic_Click();
}

// ---------------------------------------------------------------- operations

void orvaneFrm::Operation(const std::function<void()>& body) {
    // A counter rather than a flag, so nested operations (Delivery calls Operation) count as ended
    // only when the outermost one finishes.
    ++busy_;
    try {
        body();
    } catch (...) {
        --busy_;
        throw;
    }
    --busy_;
    if (busy_ == 0 && linkWaiting_) {
        // The flag is cleared before posting, so a later ending does not post the link a second
        // time.
        linkWaiting_ = false;
        // Posted rather than called, so the link handler runs after the current handler returns;
        // Exists skips it if the window is gone by then.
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

orvaneFrm& MainWindow() {
    return platform::FormInstance<orvaneFrm>::Get();
}

} // namespace mainwindow
