#pragma once
// The caption of a check box or option button, wrapped at words within the control's width
// and centred in its height, as the program's check boxes show long captions. A click on the
// caption counts as a click on the button.
#include <QAbstractButton>
#include <QLabel>
#include <QObject>

#include <functional>

namespace gui {

class ButtonCaption : public QObject {
public:
    // Puts a caption label into button (whose own text stays empty); owned by owner (the
    // view). onClick runs for a click on the caption (twice for a double click).
    ButtonCaption(QAbstractButton* button, QObject* owner, std::function<void()> onClick);

    void SetText(const QString& text);
    QString Text() const { return label_->text(); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();
    QAbstractButton* button_;
    QLabel* label_;
};

} // namespace gui
