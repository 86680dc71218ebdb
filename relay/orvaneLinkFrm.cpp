#include "relay/orvaneLinkFrm.h"

#include "platform/App.h"
#include "platform/forms/Dialogs.h"
#include "platform/registry/CommandLine.h"
#include "platform/registry/Registry.h"
#include "relay/LinkCommandLine.h"

namespace relay {
namespace {

std::string& CommandLine() {
    static std::string commandLine;
    return commandLine;
}
} // namespace

void orvaneLinkFrm::SetCommandLine(const std::string& commandLine) {
    CommandLine() = commandLine;
}

std::string SchemeCommand() {
    return platform::registry::QuotedProgram((platform::ProgramFolder() / "quarnel").string()) +
           " %1";
}

void RegisterLinkScheme() {
    using namespace platform::registry;
    Key scheme;
    RegCreateKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Classes\\orvane", scheme);
    RegSetValueEx(scheme, "URL Protocol", "");
    Key command;
    RegCreateKey(scheme, "shell\\open\\command", command);
    RegSetValueEx(command, "", SchemeCommand());
}

orvaneLinkFrm::orvaneLinkFrm() : Form("orvaneLinkFrm") {
    SetCaption("Quarnel");
    SetClientSize(2085, 315);
    SetFixedSize(true);
    lyricUrl.Move(0, 0, 2055, 285);
    lyricUrl.Change = [this] { lyricUrl_Change(); };
    Timer1.Tick = [this] { Timer1_Timer(); };
}

orvaneLinkFrm::~orvaneLinkFrm() = default;

void orvaneLinkFrm::Form_Load() {
    // The main program can link the item from now on, also while the notice is open.
    std::string sourceFailure;
    try {
        source_ = std::make_unique<platform::dde::LinkSource>(*this, "Quarnel", "orvaneLinkfrm");
    } catch (const std::exception& e) {
        sourceFailure = e.what(); // the link folder cannot be used, for instance
    }
    platform::TryStep([] { RegisterLinkScheme(); });
    const LinkRequest request = ReadCommandLine(CommandLine());
    if (request.clicked) {
        // Without a source the link cannot reach the main program: say why.
        if (!sourceFailure.empty()) {
            platform::MsgBox(sourceFailure, platform::MsgButtons::OK, platform::MsgIcon::Critical);
        }
        platform::MsgBox(LinkNotice, platform::MsgButtons::OK, platform::MsgIcon::Information);
        // A link holding a control character is not offered.
        if (request.offer) {
            lyricUrl.SetText(*request.offer);
        }
    }
    // Started only now, so the relay never ends before the link is offered.
    Timer1.SetEnabled(true);
}

void orvaneLinkFrm::lyricUrl_Change() {
    if (lyricUrl.Text() == EndWord) {
        platform::End();
    }
}

void orvaneLinkFrm::Timer1_Timer() {
    platform::End();
}

} // namespace relay
