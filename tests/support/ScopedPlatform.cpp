/*
 * Points the platform's process-wide settings at a test's folder and chosen values on
 * construction. The destructor puts back fixed defaults, not what was set before. Options choose
 * the dialogs, clock, title, program and link folders, and whether the link channel is installed.
 * The clock is kept so RestartLoop can rebuild the loop the same way later.
 */
#include "support/ScopedPlatform.h"

#include "platform/App.h"
#include "platform/config/Config.h"
#include "platform/dde/LinkChannel.h"
#include "platform/dde/LinkFolder.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/forms/TextBox.h"
#include "platform/shell/Shell.h"
#include "platform/text/CodePage.h"

namespace testsupport {

namespace {
constexpr const char* kDefaultCodePage = "WINDOWS-1252";
// Matches the default title in Options, which the destructor restores.
constexpr const char* kDefaultTitle = "Orvane";
} // namespace

ScopedPlatform::ScopedPlatform(const std::filesystem::path& folder, platform::Dialogs* dialogs)
    : ScopedPlatform(folder, Options{.dialogs = dialogs}) {}

ScopedPlatform::ScopedPlatform(const std::filesystem::path& folder, const Options& options)
    : programFolder_(options.programFolder.empty() ? folder / "program" : options.programFolder) {
    std::filesystem::create_directories(programFolder_);
    platform::SetProgramFolder(programFolder_);
    platform::SetProgramTitle(options.title);
    // Each test takes its own instance lock and link folder, so tests running side by side
    // never see each other as a running copy of the program or its relay.
    platform::SetInstanceLockFolder(folder / "locks");
    // Unset gives "links" below folder; an explicitly empty path is passed on as empty.
    platform::dde::SetLinkFolder(options.linkFolder.value_or(folder / "links"));
    platform::Config::Instance().Clear();
    platform::text::SetAnsiCodePage(kDefaultCodePage);
    clock_ = options.clock;
    RestartLoop();
    platform::SetDialogs(options.dialogs);
    // End() throws ProgramEnded instead of ending the process, so a test can catch it;
    // EndExitsProcess clears this handler.
    platform::SetEndHandler([] { throw platform::ProgramEnded{}; });
    platform::SetTextLinkBackend(nullptr);
    if (options.linkChannel) {
        platform::dde::InstallLinkChannel();
    }
}

ScopedPlatform::~ScopedPlatform() {
    // Retired forms are collected first, while the loop and handlers they were set up with are
    // still in place.
    platform::CollectRetiredForms();
    platform::SetTextLinkBackend(nullptr);
    platform::Loop().Reset();
    platform::SetDialogs(nullptr);
    platform::SetEndHandler(nullptr);
    platform::text::SetAnsiCodePage(kDefaultCodePage);
    platform::Config::Instance().Clear();
    // Empty paths here hand the folders back to the platform's defaults.
    platform::dde::SetLinkFolder({});
    platform::SetInstanceLockFolder({});
    platform::SetProgramTitle(kDefaultTitle);
    platform::SetProgramFolder({});
}

void ScopedPlatform::SetProgramFolder(const std::filesystem::path& folder) {
    // Kept as well, so ProgramFolder() reports the folder now in use.
    programFolder_ = folder;
    platform::SetProgramFolder(folder);
}

void ScopedPlatform::SetInstanceLockFolder(const std::filesystem::path& folder) {
    platform::SetInstanceLockFolder(folder);
}

void ScopedPlatform::SetAnsiCodePage(const std::string& name) {
    platform::text::SetAnsiCodePage(name);
}

void ScopedPlatform::RestartLoop() {
    platform::Loop().Reset();
    // Reset first, then the clock chosen at construction, so the virtual clock starts again at 0.
    if (clock_ == Clock::Virtual) {
        platform::Loop().UseVirtualClock();
    } else {
        platform::Loop().UseRealClock();
    }
}

void ScopedPlatform::EndExitsProcess() {
    platform::SetEndHandler(nullptr);
}

} // namespace testsupport
