/*
 * Turns the left-button mouse events of one widget into click and double-click callbacks, and
 * consumes them so that neither the widget nor its containers see them. In the usual press,
 * release, double-click, release sequence, the first release runs onClick and the double click
 * runs onDoubleClick. The last release runs nothing, because afterDouble_ is still set.
 */
#include "gui/views/ClickFilter.h"

#include <QMouseEvent>
#include <QWidget>

namespace gui {

ClickFilter::ClickFilter(QWidget* widget, QObject* owner, std::function<void()> onClick,
                         std::function<void()> onDoubleClick)
    : QObject(owner), widget_(widget), onClick_(std::move(onClick)),
      onDoubleClick_(std::move(onDoubleClick)) {
    widget->installEventFilter(this);
}

bool ClickFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        break;
    default:
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Other mouse buttons pass through untouched.
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    // The click is this widget's alone: it does not travel on to the container.
    mouse->accept();
    if (event->type() == QEvent::MouseButtonPress) {
        pressed_ = true;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        pressed_ = false;
        afterDouble_ = true;
        if (onDoubleClick_) {
            onDoubleClick_();
        }
    } else {
        // Letting go outside the widget's rectangle cancels the click.
        const bool inside = widget_->rect().contains(mouse->position().toPoint());
        const bool click = pressed_ && !afterDouble_ && inside;
        pressed_ = false;
        afterDouble_ = false;
        if (click && onClick_) {
            onClick_();
        }
    }
    return true;
}

} // namespace gui
