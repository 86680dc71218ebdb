#pragma once
// The real window of a form: a top-level widget of the form's client size, caption, colour
// and picture, holding one view per control in the form's stacking order.
#include "gui/ControlView.h"
#include "platform/forms/Form.h"

#include <QPixmap>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QEventLoop;

namespace gui {

class FormWindow : public QWidget {
public:
    explicit FormWindow(platform::Form& form);
    ~FormWindow() override;

    platform::Form& Model() const { return *form_; }
    bool Detached() const { return form_ == nullptr; }

    // Shows the window; a modal show returns only when the form is hidden or unloaded.
    void ShowModeless();
    void ShowModal();
    // The form was hidden: the window hides and a modal show returns.
    void HideWindow();
    // The form is going: the window hides, never calls the form again and is deleted later.
    void Detach();

    void SyncForm();
    void SyncControl(platform::Control& control);
    QWidget* WidgetOf(const platform::Control& control) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ControlView* ViewOf(const platform::Control& control) const;
    QSize modelSize_; // the form's size last applied
    ControlView* EnsureView(platform::Control& control);
    // Puts the control's widget into its container's widget (or the window).
    void Place(ControlView& view);
    void ApplyZOrder();
    void ApplyFlags();
    void QuitModal();

    platform::Form* form_;
    std::vector<std::unique_ptr<ControlView>> views_;
    std::map<const platform::Control*, ControlView*> byControl_;
    QEventLoop* modalLoop_ = nullptr;
    bool placed_ = false;
    std::string picturePath_;
    QPixmap picture_;
};

} // namespace gui
