#pragma once
// Program-wide facts and actions: title, folder, End, and the "skip a failing step" helper.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>

namespace platform {

// The title a message box shows when none is given ("Orvane", "Quarnel").
void SetProgramTitle(const std::string& title);
const std::string& ProgramTitle();

// The folder the program runs from (its executable's folder unless set, e.g. by tests).
void SetProgramFolder(const std::filesystem::path& folder);
std::filesystem::path ProgramFolder();

// Thrown by End() in tests (not a std::exception, so step runners never swallow it).
struct ProgramEnded {};

// Ends the program at once. The default handler exits the process; tests install one
// that throws ProgramEnded.
[[noreturn]] void End();
void SetEndHandler(std::function<void()> handler);
// Hooks run just before the process exits through End() (e.g. releasing locks).
void AtEnd(std::function<void()> hook);

// Runs every step in order; a step that throws a std::exception is skipped.
void RunSteps(std::initializer_list<std::function<void()>> steps);
// Runs one step, swallowing a std::exception; returns whether it went through.
bool TryStep(const std::function<void()>& step);

} // namespace platform
