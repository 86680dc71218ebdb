// ListBox: a QListWidget; the user's selection sets the list index (which fires Click), a
// double click fires DblClick. A list that cannot be seen (hidden itself or in a hidden
// container, as the main window's working lists are) takes its items when it is shown: the
// program fills such lists with tens of thousands of entries, one at a time.
#include "gui/QtText.h"
#include "gui/views/Views.h"

#include <QEvent>
#include <QListWidget>

#include <string>
#include <vector>

namespace gui {
namespace {

class ListBoxView : public ControlView {
public:
    ListBoxView(platform::ListBox& list, QWidget* parent)
        : ControlView(list, new QListWidget(parent)), list_(list) {
        widget_ = static_cast<QListWidget*>(Widget());
        widget_->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(widget_, &QListWidget::currentRowChanged, this,
                [this](int row) { UserAction([&] { list_.SetListIndex(row); }); });
        connect(widget_, &QListWidget::itemDoubleClicked, this,
                [this] { UserAction([&] { platform::Fire(list_.DblClick); }); });
        widget_->installEventFilter(this);
    }

protected:
    void SyncContent() override {
        if (!widget_->isVisibleTo(widget_->window())) {
            stale_ = true;
            return;
        }
        stale_ = false;
        if (shown_ != list_.Items()) {
            shown_ = list_.Items();
            widget_->clear();
            for (const auto& item : shown_) {
                widget_->addItem(ToQ(item));
            }
        }
        if (widget_->currentRow() != list_.ListIndex()) {
            widget_->setCurrentRow(list_.ListIndex());
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Show && stale_ && !Detached()) {
            Sync();
        }
        return false;
    }

private:
    platform::ListBox& list_;
    QListWidget* widget_;
    std::vector<std::string> shown_;
    bool stale_ = false;
};

} // namespace

std::unique_ptr<ControlView> MakeListBoxView(platform::ListBox& list, QWidget* parent) {
    return std::make_unique<ListBoxView>(list, parent);
}

} // namespace gui
