// Label: a QLabel showing the caption as plain text, wrapped at words when it is more than a
// line high, else on one line; clicks and double clicks reach the model. A one-line caption too
// wide for its place ends in an ellipsis and shows whole as the label's tool tip. A centred
// label one line high shows its whole caption: when the text is wider than the label's place,
// the label grows by the same on both sides, so the text stays centred where the label stands
// (the bold caption of a tab, say).
#include "gui/QtText.h"
#include "gui/views/ClickFilter.h"
#include "gui/views/Views.h"
#include "platform/forms/Label.h"

#include <QFontMetrics>
#include <QLabel>

#include <algorithm>

namespace gui {
namespace {

Qt::Alignment ToQAlignment(platform::LabelAlignment alignment) {
    switch (alignment) {
    case platform::LabelAlignment::Right:
        return Qt::AlignRight | Qt::AlignTop;
    case platform::LabelAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignTop;
    case platform::LabelAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

class LabelView : public ControlView {
public:
    LabelView(platform::Label& label, QWidget* parent)
        : ControlView(label, new QLabel(parent)), label_(label) {
        widget_ = static_cast<QLabel*>(Widget());
        widget_->setTextFormat(Qt::PlainText);
        widget_->setWordWrap(true);
        widget_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        new ClickFilter(
            widget_, this, [this] { UserAction([&] { platform::Fire(label_.Click); }); },
            [this] { UserAction([&] { platform::Fire(label_.DblClick); }); });
    }

protected:
    void SyncContent() override {
        const QString caption = ToQ(label_.Caption());
        const Qt::Alignment alignment = ToQAlignment(label_.Alignment());
        if (widget_->alignment() != alignment) {
            widget_->setAlignment(alignment);
        }
        // A label one line high shows its caption on one line: it never runs under the
        // controls below it. A caption too wide for its place (a long status line) ends in an
        // ellipsis, and the whole caption is the label's tool tip.
        const bool oneLine = OneLine();
        widget_->setWordWrap(!oneLine);
        QString shown = caption;
        if (oneLine && label_.Alignment() != platform::LabelAlignment::Center) {
            const int room = ToPixels(label_.Geom().width) - Padding();
            shown = widget_->fontMetrics().elidedText(caption, Qt::ElideRight, std::max(room, 0));
        }
        if (widget_->text() != shown) {
            widget_->setText(shown);
        }
        const QString tip = shown == caption ? QString() : caption;
        if (widget_->toolTip() != tip) {
            widget_->setToolTip(tip);
        }
    }

    QRect Placement(const QRect& place) const override {
        if (label_.Alignment() != platform::LabelAlignment::Center || !OneLine()) {
            return place;
        }
        const int needed = widget_->fontMetrics().horizontalAdvance(widget_->text()) + Padding();
        if (needed <= place.width()) {
            return place;
        }
        // The extra pixel of an odd difference goes to the right.
        const int grow = needed - place.width();
        return {place.left() - grow / 2, place.top(), needed, place.height()};
    }

private:
    // The room around the text: the label's margin and frame on both sides.
    int Padding() const { return 2 * (widget_->margin() + widget_->frameWidth()); }

    bool OneLine() const {
        const QFontMetrics metrics(widget_->font());
        return ToPixels(label_.Geom().height) < metrics.lineSpacing() * 2;
    }

    platform::Label& label_;
    QLabel* widget_;
};

} // namespace

std::unique_ptr<ControlView> MakeLabelView(platform::Label& label, QWidget* parent) {
    return std::make_unique<LabelView>(label, parent);
}

} // namespace gui
