#pragma once
// Sets every process-wide setting of the platform for one test and puts each back when the
// test ends: program folder and title, instance-lock and link folders, configuration, ANSI
// code page, event loop and its clock, message boxes, End() and the link channel of text
// boxes. A test that holds one cannot leave a setting behind for the next.
//
// One scope at a time: the destructor puts back the program's defaults, not what an outer
// scope had set.
#include "platform/forms/Dialogs.h"

#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

class ScopedPlatform {
public:
    enum class Clock {
        Virtual, // starts at 0 and moves only through Loop().Advance
        Real,    // the steady clock, for tests driven by a front end
    };

    struct Options {
        // Answers the message boxes; nullptr: the silent fallback that gives each box its
        // default answer.
        platform::Dialogs* dialogs = nullptr;
        Clock clock = Clock::Virtual;
        std::string title = "Orvane";
        // The program's folder; empty: "program" below the test's folder.
        std::filesystem::path programFolder{};
        // The link channel's folder; unset: "links" below the test's folder. An empty path
        // leaves the channel on its default (the setting, then the runtime folder).
        std::optional<std::filesystem::path> linkFolder{};
        // Text boxes link through the link channel, as in the program.
        bool linkChannel = false;
    };

    // folder: a temporary folder of the test's own; the program, lock and link folders are
    // made below it. dialogs answers the message boxes (nullptr: none are expected).
    ScopedPlatform(const std::filesystem::path& folder, platform::Dialogs* dialogs);
    ScopedPlatform(const std::filesystem::path& folder, const Options& options);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

    const std::filesystem::path& ProgramFolder() const { return programFolder_; }

    // Changes while the test runs; each is put back with the rest when the scope ends.
    void SetProgramFolder(const std::filesystem::path& folder);
    void SetInstanceLockFolder(const std::filesystem::path& folder);
    void SetAnsiCodePage(const std::string& name);
    // End() as in the program: its hooks run, then the process exits (for a child process
    // or a death test that shows how the program ends).
    void EndExitsProcess();
    // A fresh event loop on the scope's clock: no timers, posted events or pollers left, the
    // virtual clock back at 0.
    void RestartLoop();

private:
    Clock clock_ = Clock::Virtual;
    std::filesystem::path programFolder_;
};

} // namespace testsupport
