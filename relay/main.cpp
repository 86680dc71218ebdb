// Quarnel: registers the orvane: link scheme and hands a clicked link to the running Orvane.
#include "gui/QtFrontEnd.h"
#include "platform/App.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScriptFileDialogs.h"
#include "relay/LinkCommandLine.h"
#include "relay/orvaneLinkFrm.h"

#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    gui::QtFrontEnd frontEnd(argc, argv);
    platform::SetProgramTitle("Quarnel");
    std::unique_ptr<platform::Dialogs> scripted = platform::DialogsFromSettings();
    if (scripted) {
        platform::SetDialogs(scripted.get());
    }

    // The command line as one text, as the desktop hands over the clicked address.
    relay::orvaneLinkFrm::SetCommandLine(
        relay::CommandLineText(std::vector<std::string>(argv + 1, argv + argc)));
    platform::FormInstance<relay::orvaneLinkFrm>::Get().Show();
    return frontEnd.Run();
}
