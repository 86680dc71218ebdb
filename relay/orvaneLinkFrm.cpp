#include "relay/orvaneLinkFrm.h"

#include "platform/App.h"
#include "platform/forms/Dialogs.h"
#include "platform/registry/Registry.h"
#include "platform/text/CodePage.h"
#include "platform/text/HexDigit.h"

namespace relay {
namespace {

using platform::text::HexDigitValue;

std::string& CommandLine() {
    static std::string commandLine;
    return commandLine;
}
} // namespace

std::string DecodePercentEscapes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

void orvaneLinkFrm::SetCommandLine(const std::string& commandLine) {
    CommandLine() = commandLine;
}

std::string SchemeCommand() {
    return "\"" + (platform::ProgramFolder() / "quarnel").string() + "\" %1";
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
    platform::TryStep([this] {
        source_ = std::make_unique<platform::dde::LinkSource>(*this, "Quarnel", "orvaneLinkfrm");
    });
    platform::TryStep([] { RegisterLinkScheme(); });
    // Browsers hand the address over with percent escapes (a blank as %20); the link is taken
    // as it was written.
    const std::string commandLine = DecodePercentEscapes(CommandLine());
    if (commandLine.find(LinkMarker) != std::string::npos) {
        platform::MsgBox(LinkNotice, platform::MsgButtons::OK, platform::MsgIcon::Information);
        lyricUrl.SetText(platform::text::Replace(commandLine, LinkPrefix, ""));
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
