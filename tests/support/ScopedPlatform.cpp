#include "support/ScopedPlatform.h"

#include "platform/App.h"
#include "platform/config/Config.h"
#include "platform/dde/LinkFolder.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/shell/Shell.h"
#include "platform/text/CodePage.h"

namespace testsupport {

namespace {
constexpr const char* kDefaultCodePage = "WINDOWS-1252";
constexpr const char* kDefaultTitle = "Orvane";
} // namespace

ScopedPlatform::ScopedPlatform(const std::filesystem::path& folder, platform::Dialogs* dialogs)
    : programFolder_(folder / "program") {
    std::filesystem::create_directories(programFolder_);
    platform::SetProgramFolder(programFolder_);
    platform::SetProgramTitle(kDefaultTitle);
    // Each test takes its own instance lock and link folder, so tests running side by side
    // never see each other as a running copy of the program or its relay.
    platform::SetInstanceLockFolder(folder / "locks");
    platform::dde::SetLinkFolder(folder / "links");
    platform::Config::Instance().Clear();
    platform::text::SetAnsiCodePage(kDefaultCodePage);
    platform::Loop().Reset();
    platform::Loop().UseVirtualClock();
    platform::SetDialogs(dialogs);
    platform::SetEndHandler([] { throw platform::ProgramEnded{}; });
}

ScopedPlatform::~ScopedPlatform() {
    platform::CollectRetiredForms();
    platform::Loop().Reset();
    platform::SetDialogs(nullptr);
    platform::SetEndHandler(nullptr);
    platform::text::SetAnsiCodePage(kDefaultCodePage);
    platform::Config::Instance().Clear();
    platform::dde::SetLinkFolder({});
    platform::SetInstanceLockFolder({});
    platform::SetProgramTitle(kDefaultTitle);
    platform::SetProgramFolder({});
}

} // namespace testsupport
