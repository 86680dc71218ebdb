/*
 * Lays a word-wrapped, plain-text label over a check box or option button, to the right of its
 * indicator, so that long captions wrap inside the control. The button's resize and style-change
 * events move and resize the label, and clicks on the label are passed on through a ClickFilter.
 */
#include "gui/views/ButtonCaption.h"

#include "gui/views/ClickFilter.h"

#include <QCheckBox>
#include <QEvent>
#include <QStyle>

#include <algorithm>

namespace gui {

ButtonCaption::ButtonCaption(QAbstractButton* button, QObject* owner, std::function<void()> onClick)
    : QObject(owner), button_(button), label_(new QLabel(button)) {
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A double click on the caption is a second click, as on the button itself.
    new ClickFilter(label_, owner, onClick, onClick);
    button_->installEventFilter(this);
    Place();
}

void ButtonCaption::SetText(const QString& text) {
    label_->setText(text);
}

bool ButtonCaption::eventFilter(QObject* watched, QEvent* event) {
    if (watched == button_ &&
        (event->type() == QEvent::Resize || event->type() == QEvent::StyleChange)) {
        Place();
    }
    return false;
}

void ButtonCaption::Place() {
    // Any button that is not a QCheckBox is measured with the option-button metrics.
    const bool radio = qobject_cast<QCheckBox*>(button_) == nullptr;
    QStyle* style = button_->style();
    const int indicator = style->pixelMetric(
        radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, button_);
    const int spacing = style->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing
                                                 : QStyle::PM_CheckBoxLabelSpacing,
                                           nullptr, button_);
    // With an indicator 13 pixels wide and a spacing of 4, the label starts at 17; on a 100-pixel
    // button it is 83 wide, and on a button narrower than 17 its width is 0 rather than negative.
    const int left = indicator + spacing;
    label_->setGeometry(left, 0, std::max(0, button_->width() - left), button_->height());
}

} // namespace gui
