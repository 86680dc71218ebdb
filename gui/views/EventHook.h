#pragma once
// An event filter that hands one widget's events to a function first; the function returns
// true to stop the event there.
#include <QObject>

#include <functional>

namespace gui {

class EventHook : public QObject {
public:
    // Installs itself on watched; owned by owner (the view), so it goes with the view.
    EventHook(QObject* watched, QObject* owner, std::function<bool(QEvent*)> hook)
        : QObject(owner), watched_(watched), hook_(std::move(hook)) {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        return watched == watched_ && hook_(event);
    }

private:
    QObject* watched_;
    std::function<bool(QEvent*)> hook_;
};

} // namespace gui
