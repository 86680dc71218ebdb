/*
 * Runs the start-up sequence. Form_Load fetches the version text into the hidden versionDl box and
 * restores the saved state of this window and of the settings window, then starts Timer3. Five
 * seconds later Timer3 reports on the version, syncs the iPod drive, saves and reloads this
 * window's state, and starts Timer2. Three seconds after that, Timer2 runs the main-window opener
 * and hides this window. The opener is kept in a function-local static that SetMainWindowOpener
 * sets.
 */
#include "settings/Loadfrm.h"

#include "platform/App.h"
#include "platform/forms/Dialogs.h"
#include "platform/http/Http.h"
#include "settings/save.h"
#include "settings/settings.h"

namespace settings {
namespace {
std::function<void()>& Opener() {
    // This stays empty until SetMainWindowOpener is called, and Timer2_Timer skips an empty one.
    static std::function<void()> opener;
    return opener;
}
} // namespace

void SetMainWindowOpener(std::function<void()> opener) {
    Opener() = std::move(opener);
}

std::string VersionFileUrl() {
    return MakerSitePage("/orvane/online/updater/version.txt");
}

Loadfrm::Loadfrm() : Form("Loadfrm") {
    SetCaption("Orvane - Loading...");
    SetClientSize(8355, 2310);
    SetBorderless(true);
    SetCenterOnScreen(true);
    SetBackColor(0xFFFFFF);
    splash.Move(0, 0, 8355, 1900);
    splash.SetPicture("splash.png");
    splash.SetCaption("Orvane");
    splash.SetFontSize(28);
    splash.SetFontBold(true);
    Label3.SetCaption("Loading...");
    Label3.Move(240, 1950, 3000, 255);
    // Outside the visible area.
    lastmessage.Move(9000, 0, 1200, 285);
    // These boxes sit to the right of the 8355-wide client area, so they hold state without being
    // seen.
    currentmessage.Move(9000, 400, 1200, 285);
    versionDl.Move(9000, 800, 1200, 285);
    versionDl.SetVisible(false);
    Timer3.Tick = [this] { Timer3_Timer(); };
    Timer2.Tick = [this] { Timer2_Timer(); };
}

void Loadfrm::RestoreKeepingVersion() {
    // LoadFormState would put back the versionDl text saved in an earlier run, so the text fetched
    // now is kept aside and set again.
    const std::string fetched = versionDl.Text();
    LoadFormState(*this);
    versionDl.SetText(fetched);
}

void Loadfrm::Form_Load() {
    platform::RunSteps({
        [this] {
            const std::string url = VersionFileUrl();
            // An empty address leaves versionDl empty, which Timer3_Timer reports as a failed
            // check.
            versionDl.SetText(url.empty() ? std::string() : platform::http::FetchUrlText(url));
        },
        [this] { Timer3.SetEnabled(true); },
        [this] { RestoreKeepingVersion(); },
        [] { LoadFormState(SettingsWindow()); },
        // The restore undid what the settings window's own load made of the target.
        [] { SettingsWindow().NormaliseTarget(); },
    });
}

void Loadfrm::Timer3_Timer() {
    // The timer is turned off first, so its work runs once.
    Timer3.SetEnabled(false);
    if (versionDl.Text().empty()) {
        platform::MsgBox("Sorry, but I could not check if there is a new version of Orvane "
                         "available or not. This is just a problem on my behalf, sorry!",
                         platform::MsgButtons::OK, platform::MsgIcon::Information);
    } else {
        platform::RunSteps({
            [this] {
                // Any difference from the fetched text shows the notice, not only a newer build.
                if (VersionBuildString() != versionDl.Text()) {
                    platform::MsgBox(
                        "There is a new version of Orvane available. The new release may either "
                        "be a new build or a new version number entirely. It is very important "
                        "that you upgrade, most releases include big bug fixes or great new "
                        "features. To upgrade visit " +
                            MakerSitePage("/orvane"),
                        platform::MsgButtons::OK, platform::MsgIcon::Information,
                        "New version of Orvane");
                }
            },
            [] { SyncIPodDrive(); },
            [this] { SaveFormState(*this); },
            [this] { RestoreKeepingVersion(); },
        });
    }
    // Timer2 starts on both branches, so the main window still opens after a failed version check.
    Timer2.SetEnabled(true);
}

void Loadfrm::Timer2_Timer() {
    Timer2.SetEnabled(false);
    Timer3.SetEnabled(false);
    if (Opener()) {
        // The opener runs through TryStep, and the window hides whatever the opener does.
        platform::TryStep(Opener());
    }
    Hide();
}

Loadfrm& LoadfrmWindow() {
    return platform::FormInstance<Loadfrm>::Get();
}

} // namespace settings
