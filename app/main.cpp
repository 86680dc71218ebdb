// Orvane: starts with the start-up window and runs the message loop; SIGTERM and SIGINT end
// it as closing its windows does.
#include "gui/QtFrontEnd.h"
#include "gui/QuitOnSignal.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/App.h"
#include "platform/config/Config.h"
#include "platform/dde/LinkChannel.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/ScriptFileDialogs.h"
#include "platform/text/CodePage.h"
#include "settings/Loadfrm.h"

#include <exception>
#include <memory>

int main(int argc, char** argv) {
    gui::QtFrontEnd frontEnd(argc, argv);
    // SIGTERM and SIGINT close the program's windows as their close buttons do.
    gui::QuitOnSignal quitOnSignal;
    platform::SetProgramTitle("Orvane");

    try {
        auto& config = platform::Config::Instance();
        config.Reload();
        config.Validate();
        platform::text::SetAnsiCodePage(
            config.GetOr(platform::keys::kAnsiCodePage, "WINDOWS-1252"));
    } catch (const std::exception& e) {
        platform::MsgBox(e.what(), platform::MsgButtons::OK, platform::MsgIcon::Critical);
        return 1;
    }
    std::unique_ptr<platform::Dialogs> scripted = platform::DialogsFromSettings();
    if (scripted) {
        platform::SetDialogs(scripted.get());
    }
    platform::dde::InstallLinkChannel();

    settings::SetMainWindowOpener([] { mainwindow::MainWindow().Show(false); });
    settings::LoadfrmWindow().Show();
    return frontEnd.Run();
}
