#pragma once
// The start-up window: fetches the maker's version file, restores the settings, tells the
// user about a new version five seconds later, and opens the main window three seconds after
// that.
#include "platform/forms/Form.h"
#include "platform/forms/Label.h"
#include "platform/forms/Panels.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"

#include <functional>
#include <string>

namespace settings {

class Loadfrm : public platform::Form {
public:
    Loadfrm();

    platform::PictureBox splash{*this, "splash"};
    platform::Label Label3{*this, "Label3"};
    platform::TextBox lastmessage{*this, "lastmessage"};
    platform::TextBox currentmessage{*this, "currentmessage"};
    platform::TextBox versionDl{*this, "versionDl"};
    platform::Timer Timer3{*this, "Timer3", 5000, false};
    platform::Timer Timer2{*this, "Timer2", 3000, false};

    void Timer3_Timer();
    void Timer2_Timer();

protected:
    void Form_Load() override;

private:
    // Restores the window's state while keeping the version text fetched in this run.
    void RestoreKeepingVersion();
};

Loadfrm& LoadfrmWindow();

// The address of the version file on the maker's site.
std::string VersionFileUrl();

// How the start-up window shows the main window (set by the program's start).
void SetMainWindowOpener(std::function<void()> opener);

} // namespace settings
