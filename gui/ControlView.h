#pragma once
// One control's widget: keeps it in line with the model, and turns the user's actions on it
// into the model's user actions.
#include "platform/forms/Control.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace gui {

class ControlView : public QObject {
public:
    ControlView(platform::Control& control, QWidget* widget);
    ~ControlView() override;
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    platform::Control& Model() const { return *control_; }
    QWidget* Widget() const { return widget_; }
    // Where the controls placed in this one go (frames and picture boxes).
    virtual QWidget* ChildArea() const { return widget_; }

    // Brings the widget in line with the model; widget signals raised meanwhile are not
    // taken for the user's.
    void Sync();
    // The model is going: nothing is read from or sent to it from now on.
    void Detach() {
        detached_ = true;
        Detaching();
    }
    bool Detached() const { return detached_; }

protected:
    // The kind's own content (texts, items, values).
    virtual void SyncContent() {}
    // The model is going: a view that reads it directly lets go of it here.
    virtual void Detaching() {}
    // Runs a user action against the model unless the widget is being synced or the model is
    // gone; afterwards the widget shows what the model made of it.
    void UserAction(const std::function<void()>& action);
    bool Syncing() const { return syncing_; }
    // Where the widget goes, given the control's place in pixels (its container's
    // coordinates); the font and the content are applied already.
    virtual QRect Placement(const QRect& place) const { return place; }

private:
    // What of the model's look was last applied to the widget.
    struct Look {
        bool bold = false;
        bool underline = false;
        int fontSize = 0;
        platform::Color fore = 0;
        platform::Color back = 0;
        bool hasBack = false;
        bool hand = false;
        bool operator==(const Look&) const = default;
    };
    // Enabled state, font, colours and cursor.
    void SyncCommon();
    void ApplyLook();
    // Geometry and visibility.
    void SyncPlace();
    std::optional<Look> look_;
    platform::Control* control_;
    QPointer<QWidget> widget_;
    bool syncing_ = false;
    bool detached_ = false;
};

// The view of a control, its widget created in parent; nullptr for controls without one
// (timers).
std::unique_ptr<ControlView> MakeControlView(platform::Control& control, QWidget* parent);

} // namespace gui
