#pragma once
// Sets every process-wide setting of the platform for one test and puts each back when the
// test ends: program folder and title, instance-lock and link folders, configuration, ANSI
// code page, event loop on a virtual clock, scripted message boxes and End() as an exception.
// A test that holds one cannot leave a setting behind for the next.
#include "platform/forms/Dialogs.h"

#include <filesystem>

namespace testsupport {

class ScopedPlatform {
public:
    // folder: a temporary folder of the test's own; the program, lock and link folders are
    // made below it. dialogs answers the message boxes (nullptr: none are expected).
    ScopedPlatform(const std::filesystem::path& folder, platform::Dialogs* dialogs);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

    const std::filesystem::path& ProgramFolder() const { return programFolder_; }

private:
    std::filesystem::path programFolder_;
};

} // namespace testsupport
