/*
 * Builds the settings window and answers its clicks. Layout places every control, the constructor
 * wires each event to its handler, and Form_Load restores the saved state, puts the stored drive
 * back into the drive list and tidies the delivery target. The hidden text boxes saveLyricsTo,
 * usesame and ipodlocationbackup hold the values that the target labels, Check1 and the drive list
 * choose. The free functions read and write those boxes through the one window that SettingsWindow
 * returns. Link labels take their addresses from the configuration and open nothing when the
 * configured base is missing.
 */
#include "settings/settings.h"

#include "platform/App.h"
#include "platform/config/Config.h"
#include "platform/forms/Dialogs.h"
#include "platform/fs/FileSystem.h"
#include "platform/shell/Shell.h"
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"
#include "settings/save.h"

namespace settings {
namespace {

constexpr platform::Color kLinkBlue = 0x0000C0; // dark blue (0xRRGGBB)

// Gives an empty string when the key is absent, which the page builders below treat as no address.
std::string Setting(const char* key) {
    return platform::Config::Instance().GetOr(key, "");
}

// An empty address, which a page builder returns when its base is not configured, opens nothing.
// The shell open runs inside TryStep, and its result is dropped, so a failed open does not leave
// the click handler.
void OpenPage(const std::string& address) {
    if (address.empty()) {
        return;
    }
    platform::TryStep([&] { platform::ShellOpen(address); });
}

} // namespace

// No separator is added between base and path, so every path passed here starts with "/". With no
// base configured the result is empty whatever the path, and a label showing it gets an empty
// caption.
std::string MakerSitePage(const std::string& pathAndQuery) {
    const std::string base = Setting(platform::keys::kMakerSiteAddress);
    return base.empty() ? std::string() : base + pathAndQuery;
}

std::string LyricsServicePage(const std::string& pathAndQuery) {
    const std::string base = Setting(platform::keys::kLyricsServiceAddress);
    return base.empty() ? std::string() : base + pathAndQuery;
}

// Layout runs before any handler is attached. Each handler forwards to the member named after its
// control, and Label34 ends in the hidden Command2's handler.
settings::settings() : Form("settings") {
    Layout();
    ipodlocation.Change = [this] { ipodlocation_Change(); };
    Command2.Click = [this] { Command2_Click(); };
    Label34.Click = [this] { Label34_Click(); };
    refreshLbl.Click = [this] { refreshLbl_Click(); };
    saveNotes.Click = [this] { saveNotes_Click(); };
    saveContacts.Click = [this] { saveContacts_Click(); };
    saveMP3.Click = [this] { saveMP3_Click(); };
    Label17.Click = [this] { Label17_Click(); };
    Timer1.Tick = [this] { Timer1_Timer(); };
    // Timer1 keeps usesame in step with Check1 and the target. Once they agree it has nothing
    // to do until one of them changes, so it rests until then instead of waking the program
    // every tick.
    Check1.Click = [this] { Timer1.Wake(); };
    saveLyricsTo.Change = [this] { Timer1.Wake(); };
    usesame.Change = [this] { Timer1.Wake(); };
    Label10.Click = [this] { Label10_Click(); };
    Label11.Click = [this] { Label11_Click(); };
    Label12.Click = [this] { Label12_Click(); };
    Label20.Click = [this] { Label20_Click(); };
    Label33.Click = [this] { Label33_Click(); };
    Command1.Click = [this] { Command1_Click(); };
}

// Sets the caption, size and colour, then places each control with its caption. Clickable labels
// get the link colour and a hand cursor. The captions of Label33, Label10, Label11 and Label12 are
// the addresses they open, computed once here.
void settings::Layout() {
    SetCaption("Orvane - Settings");
    SetClientSize(5730, 8715);
    SetBackColor(0xFFFFFF);

    auto place = [](platform::Control& c, const std::string& caption, int left, int top, int width,
                    int height) {
        c.SetCaption(caption);
        c.Move(left, top, width, height);
    };
    auto link = [](platform::Control& c) {
        c.SetForeColor(kLinkBlue);
        c.SetHandCursor(true);
    };

    place(Label1, "iPod Drive:", 240, 240, 2400, 255);
    Label1.SetFontBold(true);
    ipodlocation.Move(240, 540, 2655, 315);
    place(Label34, "Determine for me", 3120, 570, 2300, 255);
    place(refreshLbl, "Refresh Drives", 3120, 870, 2300, 255);
    link(Label34);
    link(refreshLbl);

    place(Label7, "Save Lyrics To:", 240, 1380, 2400, 255);
    Label7.SetFontBold(true);
    place(saveNotes, "iPods Notes Section", 480, 1710, 4800, 255);
    place(saveContacts, "iPod Contacts Section", 480, 2010, 4800, 255);
    place(saveMP3, "ID3v2 Tag's in Mp3 File", 480, 2310, 4800, 255);
    place(Label20, "What does this mean?", 480, 2670, 4800, 255);
    // The three target labels all look like links; which one is chosen shows only as the underline
    // that UnderlineTarget sets.
    for (platform::Control* c :
         {static_cast<platform::Control*>(&saveNotes),
          static_cast<platform::Control*>(&saveContacts), static_cast<platform::Control*>(&saveMP3),
          static_cast<platform::Control*>(&Label20)}) {
        link(*c);
    }
    place(Check1,
          "Click to set for individual song seaches as well. Default is Notes. Does not apply "
          "to ID3 option.",
          240, 3060, 5250, 735);

    place(Label17, "Save Settings", 240, 4020, 2400, 300);
    Label17.SetFontBold(true);
    link(Label17);

    place(Label32, "Help Available:", 240, 4680, 1500, 255);
    // The caption is the address that Label33_Click opens; with no configured base it is empty.
    place(Label33, MakerSitePage("/help"), 1800, 4680, 3700, 255);
    link(Label33);
    place(Label6, "Version:", 240, 5220, 1500, 255);
    place(lblVersion, "2.2", 1800, 5220, 3000, 255);
    place(Label5, "Build Number:", 240, 5520, 1500, 255);
    place(lblBuild, "RDQxx01", 1800, 5520, 3000, 255);
    place(Label2, "Release Date:", 240, 5820, 1500, 255);
    place(Label8, "December 2026", 1800, 5820, 3000, 255);
    place(Label4, "Websites:", 240, 6360, 1500, 255);
    place(Label10, MakerSitePage("/"), 1800, 6360, 3700, 255);
    place(Label11, MakerSitePage("/orvane"), 1800, 6660, 3700, 255);
    place(Label12, LyricsServicePage("/"), 1800, 6960, 3700, 255);
    for (platform::Control* c :
         {static_cast<platform::Control*>(&Label10), static_cast<platform::Control*>(&Label11),
          static_cast<platform::Control*>(&Label12)}) {
        link(*c);
    }

    // Hidden state and the hidden detection button.
    for (platform::Control* c :
         {static_cast<platform::Control*>(&saveLyricsTo), static_cast<platform::Control*>(&usesame),
          static_cast<platform::Control*>(&ipodlocationbackup),
          static_cast<platform::Control*>(&Command2)}) {
        c->SetVisible(false);
    }
    // The hidden boxes still get a place inside the client area; they only carry values for the
    // state file and for other code reading this window.
    saveLyricsTo.Move(240, 7800, 1200, 285);
    usesame.Move(1560, 7800, 1200, 285);
    ipodlocationbackup.Move(2880, 7800, 1200, 285);
    Command2.Move(4200, 7800, 1200, 285);

    // The explanation panel lies below the client area; nothing shows it.
    place(Frame1, "What does this mean?", 240, 8900, 5250, 2400);
    // Command1 is the only control whose handler hides Frame1 again; it belongs to the panel, as
    // does Label13.
    place(Command1, "Close Message", 1800, 1920, 1700, 375);
    Command1.SetContainer(&Frame1);
    place(Label13,
          "Notes: each lyric becomes a text note in the iPod's Notes. Contacts: each lyric "
          "becomes a contact card, for iPods without Notes. ID3v2: each lyric goes into the "
          "song's own MP3 file.",
          120, 300, 5000, 1500);
    Label13.SetContainer(&Frame1);
}

// Underlines exactly the label of target and clears the other two; None clears all three.
void settings::UnderlineTarget(DeliveryTarget target) {
    saveNotes.SetFontUnderline(target == DeliveryTarget::Notes);
    saveContacts.SetFontUnderline(target == DeliveryTarget::Contacts);
    saveMP3.SetFontUnderline(target == DeliveryTarget::MP3);
}

// The text is parsed as it stands, without the trim that NormaliseTarget applies, so readers rely
// on that normalising having run after each restore.
DeliveryTarget settings::Target() const {
    return ParseDeliveryTarget(saveLyricsTo.Text());
}

SingleSongOption settings::SingleSongsFollowTarget() const {
    return ParseSingleSongOption(usesame.Text());
}

// Keeps the underline and the stored text in step; the text is the form DeliveryTargetText gives,
// which Target() parses back.
void settings::ChooseTarget(DeliveryTarget target) {
    UnderlineTarget(target);
    saveLyricsTo.SetText(std::string(DeliveryTargetText(target)));
}

// The order matters. The state file must be restored before ipodlocationbackup is read. An empty
// backup leaves the drive list as it starts. NormaliseTarget comes last, so it tidies the restored
// text.
void settings::Form_Load() {
    platform::RunSteps({
        [this] { LoadFormState(*this); },
        [this] {
            if (!ipodlocationbackup.Text().empty()) {
                ipodlocation.SetDrive(ipodlocationbackup.Text());
            }
        },
        [this] { NormaliseTarget(); },
    });
}

// A restored "  MP3 " trims to "MP3" and is stored back without the blanks. An empty or unknown
// text parses to None and becomes the Notes text. The second step re-reads the stored text, so the
// underline matches what was written.
void settings::NormaliseTarget() {
    platform::RunSteps({
        [this] {
            const auto target = ParseDeliveryTarget(platform::text::Trim(saveLyricsTo.Text()));
            saveLyricsTo.SetText(std::string(DeliveryTargetText(
                target == DeliveryTarget::None ? DeliveryTarget::Notes : target)));
        },
        [this] { UnderlineTarget(Target()); },
    });
}

// Mirrors every change of the drive list into the hidden box, so the load, SyncIPodDrive and the
// state file see the last chosen drive.
void settings::ipodlocation_Change() {
    ipodlocationbackup.SetText(ipodlocation.Drive());
}

// Shows any std::exception from the detection in a critical message instead of letting it leave
// the click handler.
void settings::Command2_Click() {
    try {
        DetectIPodDrive();
    } catch (const std::exception& e) {
        platform::MsgBox(e.what(), platform::MsgButtons::OK, platform::MsgIcon::Critical);
    }
}

void settings::Label34_Click() {
    Command2_Click();
}

// Re-reads the available drives into the list before the message tells the user about it.
void settings::refreshLbl_Click() {
    ipodlocation.Refresh();
    platform::MsgBox("The drives on your computer have been refreshed. If you recently connected a "
                     "drive to your computer, it will now appear in the list shown.",
                     platform::MsgButtons::OK, platform::MsgIcon::Information, "Drives Refreshed");
}

void settings::saveNotes_Click() {
    ChooseTarget(DeliveryTarget::Notes);
}

void settings::saveContacts_Click() {
    ChooseTarget(DeliveryTarget::Contacts);
}

void settings::saveMP3_Click() {
    ChooseTarget(DeliveryTarget::MP3);
}

// Other code reads the controls directly, so a choice counts as soon as it is made; this save only
// keeps the values for the next run. The confirmation appears only after SaveFormState returns.
void settings::Label17_Click() {
    SaveFormState(*this);
    platform::MsgBox("Your settings have been saved. They will now take effect.",
                     platform::MsgButtons::OK, platform::MsgIcon::Information, "Settings Saved");
}

// Maps Check1 onto usesame. A value of 1 gives the yes text, unless the target is MP3, in which
// case the box is refused and unticked. A value of 0 gives the no text. Any other check value
// leaves usesame as it is.
void settings::Timer1_Timer() {
    // Whatever this tick changes, or what changes while its message is open, wakes it again.
    Timer1.Rest();
    switch (Check1.Value()) {
    case 1:
        if (Target() == DeliveryTarget::MP3) {
            // The box is cleared first, so ticks under the open message find nothing to refuse.
            Check1.SetValue(0);
            usesame.SetText(std::string(kSingleSongNoText));
            platform::MsgBox(
                "Sorry but this feature can not be enabled when you have opted to use the ID3v2 "
                "feature. By default I will try to download lyrics to your iPods Notes section. If "
                "I can not find your Notes section, I will attempt to download lyrics into your "
                "iPods Contacts section",
                platform::MsgButtons::OK, platform::MsgIcon::Information,
                "Can not use this option");
            return;
        }
        usesame.SetText(std::string(kSingleSongYesText));
        break;
    case 0:
        usesame.SetText(std::string(kSingleSongNoText));
        break;
    default:
        break;
    }
}

// Each link label opens the address built the same way as its caption in Layout; with no
// configured base nothing opens.
void settings::Label10_Click() {
    OpenPage(MakerSitePage("/"));
}
void settings::Label11_Click() {
    OpenPage(MakerSitePage("/orvane"));
}
void settings::Label12_Click() {
    OpenPage(LyricsServicePage("/"));
}
// Opens the explanation page on the maker's site; this handler does not show Frame1, although the
// panel bears the same title.
void settings::Label20_Click() {
    OpenPage(MakerSitePage("/help/viewhelp.php?id=10"));
}
void settings::Label33_Click() {
    OpenPage(MakerSitePage("/help"));
}

// Hides the explanation panel and sets the window's width to 5400.
void settings::Command1_Click() {
    Frame1.SetVisible(false);
    SetWidth(5400);
}

settings& SettingsWindow() {
    return platform::FormInstance<settings>::Get();
}
bool SettingsWindowLoaded() {
    return platform::FormInstance<settings>::Exists();
}

std::string VersionBuildString() {
    auto& w = SettingsWindow();
    return w.lblVersion.Caption() + "-" + w.lblBuild.Caption();
}

// With no stored drive, the list's current drive becomes the stored one and nothing is saved.
// Otherwise the stored drive is selected again, whatever the list then reports is copied back so
// both agree, and the state is saved. Each step fetches the window afresh.
void SyncIPodDrive() {
    auto& w = SettingsWindow();
    if (w.ipodlocationbackup.Text().empty()) {
        w.ipodlocationbackup.SetText(w.ipodlocation.Drive());
        return;
    }
    platform::RunSteps({
        [] { SettingsWindow().ipodlocation.SetDrive(SettingsWindow().ipodlocationbackup.Text()); },
        [] { SettingsWindow().ipodlocationbackup.SetText(SettingsWindow().ipodlocation.Drive()); },
        [] { SaveFormState(SettingsWindow()); },
    });
}

// Tries each list entry in turn. An entry counts only when its selection actually took, so
// ListIndex reads back i, and its drive holds the music database. A later match replaces an
// earlier one: with four entries and databases on entries 1 and 3, found ends as 3.
void DetectIPodDrive() {
    auto& list = SettingsWindow().ipodlocation;
    auto holdsDatabase = [&] {
        return platform::fs::FileExists(list.Drive() + "\\ipod_control\\itunes\\iTunesDB");
    };
    int found = -1;
    for (int i = 0; i < list.ListCount(); ++i) {
        platform::TryStep([&] {
            list.SetListIndex(i);
            if (list.ListIndex() == i && holdsDatabase()) {
                found = i;
            }
        });
    }
    // The loop leaves the last entry selected, so the found entry is selected again and checked
    // once more before it is reported and stored. If that check fails, the first entry is selected
    // and the not-found message follows.
    if (found >= 0) {
        const bool again = platform::TryStep([&] { list.SetListIndex(found); }) &&
                           list.ListIndex() == found && holdsDatabase();
        if (again) {
            platform::MsgBox("I have automatically determined that your iPods drive is drive "
                             "letter " +
                                 list.Drive() +
                                 ". If this is not correct, please pick the correct drive letter.",
                             platform::MsgButtons::OK, platform::MsgIcon::Information,
                             "iPod found!");
            SettingsWindow().ipodlocationbackup.SetText(list.Drive());
            return;
        }
        platform::TryStep([&] { list.SetListIndex(0); });
    }
    platform::MsgBox("I could not automatically determine your iPods location. Please connect your "
                     "iPod to your computer, and then select Refresh Drives, then try again.",
                     platform::MsgButtons::OK, platform::MsgIcon::Critical, "iPod Not Found");
    // Both not-found paths end with the first entry selected.
    platform::TryStep([&] { list.SetListIndex(0); });
}

} // namespace settings
