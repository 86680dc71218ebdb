#pragma once
// Quarnel's only window: registers the orvane: link scheme, offers a clicked link as the text
// of its link item lyricUrl, and ends 100 ms later or when "kill" is poked into the item.
#include "platform/dde/LinkSource.h"
#include "platform/forms/Form.h"
#include "platform/forms/TextBox.h"
#include "platform/forms/Timer.h"

#include <memory>
#include <string>

namespace relay {

inline constexpr const char* EndWord = "kill";

class orvaneLinkFrm : public platform::Form {
public:
    orvaneLinkFrm();
    ~orvaneLinkFrm() override;

    platform::TextBox lyricUrl{*this, "lyricUrl"};
    platform::Timer Timer1{*this, "Timer1", 100, false};

    void lyricUrl_Change();
    void Timer1_Timer();

    // The program's command line: the whole text after the program's name.
    static void SetCommandLine(const std::string& commandLine);

protected:
    void Form_Load() override;

private:
    std::unique_ptr<platform::dde::LinkSource> source_;
};

// The command the link scheme runs: the relay's full path in double quotes (a quote in the
// path doubled), a blank, %1.
std::string SchemeCommand();
// Writes the scheme's registration (failures are silent).
void RegisterLinkScheme();

inline constexpr const char* LinkNotice =
    "You have clicked a Orvane Featured Lyric link. Please note, Orvane must be open for these "
    "links to work.";

} // namespace relay
