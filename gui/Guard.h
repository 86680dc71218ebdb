#pragma once
// Model code called from Qt (a widget's signal, an event, the loop's timer) runs through
// Guarded, so that no exception ever unwinds through Qt's own frames, and so that nothing a
// running handler may still stand on (a window, its widgets) is deleted under it.
#include <exception>
#include <functional>

namespace gui {

// Runs the action. A std::exception that escapes it is reported in a critical message box
// with its description, and the program goes on; while that box is open, further failures
// are not reported. Anything else (the program's end as tests turn it into an exception) is
// kept for RethrowPending, and the front end's Run, when it runs, is told to end (it then
// throws it).
void Guarded(const std::function<void()>& action);

// Throws the exception kept by Guarded, if any, and forgets it.
void RethrowPending();

// Runs the action now when no guarded action is running, else once the outermost one has
// returned (a modal box inside a handler runs nested loops, whose events must not delete
// what the handler's frames below still use).
void WhenNoHandlerRuns(std::function<void()> action);

} // namespace gui
