// Label: a QLabel showing the caption as plain text, wrapped at words; clicks and double
// clicks reach the model.
#include "gui/QtText.h"
#include "gui/views/ClickFilter.h"
#include "gui/views/Views.h"

#include <QFontMetrics>
#include <QLabel>

namespace gui {
namespace {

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
        if (widget_->text() != caption) {
            widget_->setText(caption);
        }
        // A label one line high shows its caption on one line, even where this system's fonts
        // run wider than the ones the layout was made for.
        const QFontMetrics metrics(widget_->font());
        const bool oneLine = widget_->height() < metrics.lineSpacing() * 2;
        widget_->setWordWrap(!oneLine);
        if (oneLine) {
            const int needed = metrics.horizontalAdvance(caption) + 2;
            if (needed > widget_->width()) {
                widget_->resize(needed, widget_->height());
            }
        }
    }

private:
    platform::Label& label_;
    QLabel* widget_;
};

} // namespace

std::unique_ptr<ControlView> MakeLabelView(platform::Label& label, QWidget* parent) {
    return std::make_unique<LabelView>(label, parent);
}

} // namespace gui
