#include "gui/QuitOnSignal.h"

#include "gui/FormWindow.h"
#include "gui/Guard.h"
#include "platform/App.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace gui {
namespace {
// The pipe's end the signal handler writes to, -1 while no QuitOnSignal is in place.
volatile std::sig_atomic_t signalWriteFd = -1;

extern "C" void NoteSignal(int /*signal*/) {
    const int savedErrno = errno;
    const int fd = signalWriteFd;
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a note that is still to be read.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

void Catch(int signal, struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, &previous);
}
} // namespace

QuitOnSignal::QuitOnSignal() : context_(std::make_unique<QObject>()) {
    if (signalWriteFd >= 0) {
        throw std::logic_error("QuitOnSignal: one is already in place");
    }
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error("QuitOnSignal: no pipe for the signals");
    }
    readFd_ = fds[0];
    writeFd_ = fds[1];
    notifier_ = std::make_unique<QSocketNotifier>(readFd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, context_.get(),
                     [this] { Received(); });
    signalWriteFd = writeFd_;
    Catch(SIGTERM, previousTerm_);
    Catch(SIGINT, previousInt_);
}

QuitOnSignal::~QuitOnSignal() {
    sigaction(SIGTERM, &previousTerm_, nullptr);
    sigaction(SIGINT, &previousInt_, nullptr);
    signalWriteFd = -1;
    notifier_.reset();
    context_.reset();
    ::close(readFd_);
    ::close(writeFd_);
}

void QuitOnSignal::Received() {
    char bytes[64];
    while (::read(readFd_, bytes, sizeof bytes) > 0) {
    }
    CloseNext();
}

void QuitOnSignal::CloseNext() {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        QPointer<QWidget> window(modal);
        Guarded([&window] { window->close(); });
        if (window != nullptr && window->isVisible()) {
            return; // it stays open, as it does for its close button
        }
        // The windows below once the code that opened it has gone on (after its own loop).
        QTimer::singleShot(0, context_.get(), [this] { CloseNext(); });
        return;
    }
    std::vector<QPointer<FormWindow>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<FormWindow*>(widget);
        if (window != nullptr && window->isVisible() && !window->Detached()) {
            windows.emplace_back(window);
        }
    }
    bool kept = false;
    for (const auto& window : windows) {
        // An earlier window's unload may have taken this one along.
        if (window != nullptr && window->isVisible() && !window->Detached()) {
            window->close();
            kept = kept || (window != nullptr && window->isVisible() && !window->Detached());
        }
    }
    if (kept) {
        return; // a form kept its window, as it does for its close button
    }
    // Every window went (the main window's unload ends the program itself); a form loaded but
    // never shown, or hidden (its timers running), would keep the program running unseen.
    Guarded([] { platform::End(); });
}

} // namespace gui
