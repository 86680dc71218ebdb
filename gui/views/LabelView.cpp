// Label: a QLabel showing the caption as plain text, wrapped at words when it is more than a
// line high, else on one line clipped at the label's width; clicks and double clicks reach the
// model.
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
        // A label one line high shows its caption on one line, clipped at its own width: it
        // never runs under the controls beside it.
        const QFontMetrics metrics(widget_->font());
        widget_->setWordWrap(widget_->height() >= metrics.lineSpacing() * 2);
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
