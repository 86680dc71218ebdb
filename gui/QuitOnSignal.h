#pragma once
// Ends the program on SIGTERM or SIGINT the way the user ends it: an open message box, input
// box or modal window is closed first, as its close button closes it (a box gives the answer
// it gives then), and then every window of the program is closed as its close button closes
// it, so that each form's unload runs (the main window's ends the program). When every window
// has gone and the program still runs, it ends through End(); a form that keeps its window
// keeps the program running, as it does when the user closes the window.
#include <csignal>
#include <memory>

class QObject;
class QSocketNotifier;

namespace gui {

class QuitOnSignal {
public:
    // Catches the signals from now on; the application must exist, and only one QuitOnSignal
    // at a time. The signal only notes itself: the windows are closed by the event loop.
    QuitOnSignal();
    // Gives the signals back to the handling they had before.
    ~QuitOnSignal();
    QuitOnSignal(const QuitOnSignal&) = delete;
    QuitOnSignal& operator=(const QuitOnSignal&) = delete;

private:
    void Received();
    // One step of the close: the modal window on top, or else the program's windows.
    void CloseNext();

    int readFd_ = -1;
    int writeFd_ = -1;
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
    std::unique_ptr<QObject> context_; // the steps still to come go with this object
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace gui
