/*
 * Sends the one song on show in the search panel to the iPod as a note or a contact card.
 * iPodMiniBox_Click picks the handler from the settings, and searchNotes_Click falls back to
 * searchContacts_Click when the Notes folder is missing. Both handlers read the song from
 * artistName, songName and lyrics, and use forSync as their working copy of the converted text.
 * Each entry point first strips blank pairs from artistName, so a handler called directly still
 * gets the cleaned artist.
 */
#include "mainwindow/BlankPairs.h"
#include "mainwindow/IPodFolders.h"
#include "mainwindow/LyricsCard.h"
#include "mainwindow/LyricsNote.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/App.h"
#include "platform/forms/Dialogs.h"
#include "settings/DeliveryTarget.h"
#include "settings/settings.h"

namespace mainwindow {
namespace {

using platform::MsgBox;
using platform::MsgButtons;
using platform::MsgIcon;

} // namespace

void orvaneFrm::iPodMiniBox_Click() {
    Delivery([this] {
        artistName.SetText(DeleteBlankPairs(artistName.Text()));
        const auto& s = settings::SettingsWindow();
        const settings::DeliveryTarget target = s.Target();
        // Yes makes a single song follow the target and No always sends it to Notes. With target
        // None and option Yes, no branch below matches and nothing is delivered.
        const bool followTarget = s.SingleSongsFollowTarget() == settings::SingleSongOption::Yes;
        const bool toNotes = s.SingleSongsFollowTarget() == settings::SingleSongOption::No;
        if (target == settings::DeliveryTarget::MP3) {
            MsgBox("In the settings area you have selected to have your lyrics downloaded to MP3 "
                   "files. This feature is not available when using the individual song search. "
                   "I will now attempt to download the lyrics to your iPods Notes or Contacts "
                   "directory.",
                   MsgButtons::OK, MsgIcon::Information, "Cant download to MP3 files");
            // Notes is tried before Contacts when both folders exist.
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
        if (target == settings::DeliveryTarget::Contacts && followTarget) {
            searchContacts_Click();
            return;
        }
        if (target == settings::DeliveryTarget::Notes && followTarget) {
            searchNotes_Click();
            return;
        }
        // With option No a Contacts target still goes to Notes.
        if (toNotes) {
            searchNotes_Click();
        }
    });
}

void orvaneFrm::searchNotes_Click() {
    Delivery([this] {
        artistName.SetText(DeleteBlankPairs(artistName.Text()));
        // The copy is taken before the connection check, so forSync changes even when nothing is
        // written.
        forSync.SetText(lyrics.Text());
        if (!IsIPodConnected("349rta91b")) {
            return;
        }
        if (!IPodFolderExists(NotesFolder)) {
            MsgBox("I could not find your iPods Notes folder. I will now check to see if your iPod "
                   "is a older version and if it has a Contacts folder.",
                   MsgButtons::OK, MsgIcon::Critical, "Notes folder not found");
            // The Contacts handler checks only its folder, not the connection.
            searchContacts_Click();
            return;
        }
        EnsureLyricsFolder(settings::DeliveryTarget::Notes, artistName.Text(), "82df983");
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
        EnsureLyricsFolder(settings::DeliveryTarget::Contacts, artistName.Text(), "82983");
        // The artist folder is ensured before this check, so it exists even when the song is
        // refused here. The Notes handler has no such check.
        if (lyrics.Text().empty()) {
            MsgBox("Sorry but there are no lyrics available to download to your iPod. Please redo "
                   "your search. Message code: 59025",
                   MsgButtons::OK, MsgIcon::Critical, "Lyrics not available");
            return;
        }
        // This caption shows while the card is written and is replaced only when the write
        // returns.
        downloadStatus.SetCaption("Downloading " + artistName.Text() + " - " + songName.Text() +
                                  " to your iPod.");
        // The conversion starts from lyrics rather than forSync, so it does not depend on what the
        // Notes handler left there.
        forSync.SetText(ConvertLyricsForContacts(lyrics.Text()));
        const auto parts = SplitIntoCardParts(forSync.Text());
        WriteLyricsCard(artistName.Text(), songName.Text(), parts);
        downloadStatus.SetCaption(songName.Text() + " by " + artistName.Text() +
                                  " has been downloaded to your iPod's Contacts folder.");
    });
}

} // namespace mainwindow
