#pragma once
// The Qt 6 Widgets front end: every form shown becomes a real window, every control its
// widget; the program's message loop runs on Qt's, on the real clock; message boxes and input
// boxes are Qt dialogs.
#include "platform/forms/Control.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QApplication;
class QWidget;

namespace gui {

class FormWindow;
class LoopDriver;
class QtDialogs;

class QtFrontEnd : public platform::FormObserver {
public:
    // Creates the QApplication (argv must outlive the front end) and installs the front end.
    QtFrontEnd(int argc, char** argv);
    ~QtFrontEnd() override;
    QtFrontEnd(const QtFrontEnd&) = delete;
    QtFrontEnd& operator=(const QtFrontEnd&) = delete;

    // Makes this the platform's form observer, dialogs and loop backend, on the real clock.
    // The constructor does it; a test that swapped in its own calls it again.
    void Install();
    // Takes this front end out of the platform again (End does it on the way out).
    void Uninstall();

    // Runs the application's event loop; returns its exit code. Ends by itself when the
    // last window of the program is gone and nothing else is running.
    int Run();

    // The front end in use, or nullptr.
    static QtFrontEnd* Current();
    // Whether Run is running the application's event loop.
    bool Running() const { return running_; }

    QWidget* WindowOf(const platform::Form& form) const;
    QWidget* WidgetOf(const platform::Control& control) const;
    LoopDriver& Driver() { return *driver_; }

    void ControlChanged(platform::Control& control) override;
    void FormChanged(platform::Form& form) override;
    void FormShown(platform::Form& form, bool modal) override;
    void FormHidden(platform::Form& form) override;
    void FormUnloading(platform::Form& form) override;
    void FormDestroyed(platform::Form& form) override;

private:
    FormWindow* Find(const platform::Form& form) const;
    void Drop(const platform::Form& form);
    void EndWhenIdle();

    int argc_;
    std::unique_ptr<QApplication> app_;
    std::unique_ptr<QtDialogs> dialogs_;
    std::unique_ptr<LoopDriver> driver_;
    std::map<const platform::Form*, FormWindow*> windows_;
    bool running_ = false;
};

// For tests and pictures: the window of a form and the widget of a control (nullptr when the
// form has no window, or the control no widget).
QWidget* WindowOf(const platform::Form& form);
QWidget* WidgetOf(const platform::Control& control);

// Saves a picture of the form's window as PNG; false when it has no window or the file
// cannot be written.
bool SaveWindowPicture(const platform::Form& form, const std::string& path);
// Saves a picture of the forms' windows side by side, left to right, as PNG; false when one
// has no window or the file cannot be written.
bool SaveWindowsPicture(const std::vector<const platform::Form*>& forms, const std::string& path);

} // namespace gui
