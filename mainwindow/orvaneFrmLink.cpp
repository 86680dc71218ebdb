#include "mainwindow/orvaneFrm.h"
#include "platform/App.h"

#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

namespace mainwindow {
namespace {

namespace text = platform::text;

} // namespace

void orvaneFrm::Timer2_Timer() {
    if (lyricLink.LinkMode() != 0 || platform::TryStep([this] { lyricLink.SetLinkMode(1); })) {
        return;
    }
    // No relay runs: the timer rests until one may have started, and its next tick opens
    // the link. Where the channel cannot tell, it tries on every tick.
    if (lyricLink.WakeWhenLinkSourceMayStart([this] { Timer2.Wake(); })) {
        Timer2.Rest();
    }
}

void orvaneFrm::ActivateRelayLink() {
    platform::TryStep([this] { lyricLink.SetLinkMode(0); });
    platform::TryStep([this] { lyricLink.SetLinkMode(1); });
}

void orvaneFrm::lyricLink_Change() {
    if (lyricLink.Text().find("-find") == std::string::npos) {
        return;
    }
    if (Busy()) {
        linkWaiting_ = true; // taken right after the running operation
        return;
    }
    Operation([this] {
        platform::RunSteps({
            [this] { lyricLink.SetText(text::Replace(lyricLink.Text(), " -find", "")); },
            [this] { lyricLink.SetText(text::Replace(lyricLink.Text(), "-find", "")); },
            [this] {
                FetchAndShowLyrics(lyricLink.Text(), "Click the iPod to download these lyrics");
            },
        });
    });
}

} // namespace mainwindow
