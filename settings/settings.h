#pragma once
// The settings window: its controls are the program's settings (iPod drive, delivery
// target, single-song option) and there is no other copy of them.
#include "platform/forms/CheckBoxes.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DriveListBox.h"
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panels.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"
#include "settings/DeliveryTarget.h"
#include "settings/SingleSongOption.h"

#include <string>

namespace settings {

class settings : public platform::Form {
public:
    settings();

    // Shown, hidden text boxes (saved in settings.set in this order).
    platform::TextBox saveLyricsTo{*this, "saveLyricsTo"};
    platform::TextBox usesame{*this, "usesame"};

    platform::Label Label1{*this, "Label1"};
    platform::DriveListBox ipodlocation{*this, "ipodlocation"};
    platform::Label Label34{*this, "Label34"};
    platform::Label refreshLbl{*this, "refreshLbl"};
    platform::Label Label7{*this, "Label7"};
    platform::Label saveNotes{*this, "saveNotes"};
    platform::Label saveContacts{*this, "saveContacts"};
    platform::Label saveMP3{*this, "saveMP3"};
    platform::Label Label20{*this, "Label20"};
    platform::CheckBox Check1{*this, "Check1"};
    platform::TextBox ipodlocationbackup{*this, "ipodlocationbackup"};
    platform::Label Label17{*this, "Label17"};
    platform::Label Label32{*this, "Label32"};
    platform::Label Label33{*this, "Label33"};
    platform::Label Label6{*this, "Label6"};
    platform::Label lblVersion{*this, "lblVersion"};
    platform::Label Label5{*this, "Label5"};
    platform::Label lblBuild{*this, "lblBuild"};
    platform::Label Label2{*this, "Label2"};
    platform::Label Label8{*this, "Label8"};
    platform::Label Label4{*this, "Label4"};
    platform::Label Label10{*this, "Label10"};
    platform::Label Label11{*this, "Label11"};
    platform::Label Label12{*this, "Label12"};
    platform::CommandButton Command2{*this, "Command2"};
    platform::Timer Timer1{*this, "Timer1", 1, true};
    platform::Frame Frame1{*this, "Frame1"};
    platform::CommandButton Command1{*this, "Command1"};
    platform::Label Label13{*this, "Label13"};

    void ipodlocation_Change();
    void Command2_Click();
    void Label34_Click();
    void refreshLbl_Click();
    void saveNotes_Click();
    void saveContacts_Click();
    void saveMP3_Click();
    void Label17_Click();
    void Timer1_Timer();
    void Label10_Click();
    void Label11_Click();
    void Label12_Click();
    void Label20_Click();
    void Label33_Click();
    void Command1_Click();

    // The target without blanks at its ends, "Notes" when it is then none of "Contacts", "MP3"
    // and "Notes"; its label underlined. The load does this after restoring settings.set, and
    // so does every later restore of the file.
    void NormaliseTarget();

    // The delivery target and the single-song option that the window's texts name (None for a
    // text that names none).
    DeliveryTarget Target() const;
    SingleSongOption SingleSongsFollowTarget() const;

protected:
    void Form_Load() override;

private:
    void Layout();
    void UnderlineTarget(DeliveryTarget target);
    void ChooseTarget(DeliveryTarget target);
};

// The window's one global instance, loaded on first touch (restoring settings.set).
settings& SettingsWindow();
bool SettingsWindowLoaded();

// "2.2-RDQxx01": the version and build captions joined by "-".
std::string VersionBuildString();

// Re-selects the stored iPod drive and stores the settings.
void SyncIPodDrive();

// Finds the drive that holds an iPod's music database and selects it.
void DetectIPodDrive();

// Addresses on the maker's site and the lyrics service (scheme and host from the
// installation's configuration, then the path).
std::string MakerSitePage(const std::string& pathAndQuery);
std::string LyricsServicePage(const std::string& pathAndQuery);

} // namespace settings
