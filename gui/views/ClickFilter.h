#pragma once
// Turns mouse clicks on a plain widget (label, picture, frame) into Click and DblClick as the
// program's controls have them: Click when the left button goes up over the widget after
// going down on it, DblClick on a double click (its second release gives no Click).
#include <QObject>

#include <functional>

namespace gui {

class ClickFilter : public QObject {
public:
    // Installs itself on widget; owned by owner (the view), so it goes with the view.
    ClickFilter(QWidget* widget, QObject* owner, std::function<void()> onClick,
                std::function<void()> onDoubleClick);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* widget_;
    std::function<void()> onClick_;
    std::function<void()> onDoubleClick_;
    bool pressed_ = false;
    bool afterDouble_ = false;
};

} // namespace gui
