// Quarnel: registers the orvane: link scheme and hands a clicked link to the running Orvane.
#include "gui/QtFrontEnd.h"
#include "platform/App.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/ScriptFileDialogs.h"
#include "relay/orvaneLinkFrm.h"

#include <memory>
#include <string>

int main(int argc, char** argv) {
    gui::QtFrontEnd frontEnd(argc, argv);
    platform::SetProgramTitle("Quarnel");
    std::unique_ptr<platform::Dialogs> scripted = platform::DialogsFromSettings();
    if (scripted) {
        platform::SetDialogs(scripted.get());
    }

    // The command line as one text, as the desktop hands over the clicked address.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            commandLine += ' ';
        }
        commandLine += argv[i];
    }
    relay::orvaneLinkFrm::SetCommandLine(commandLine);
    platform::FormInstance<relay::orvaneLinkFrm>::Get().Show();
    return frontEnd.Run();
}
