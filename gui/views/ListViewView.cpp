// ListView: a QTreeView in report style over a model that reads the rows from the list view,
// with check boxes in the first column when the list view has them. Only the user's own
// check marks reach ItemCheck; the program's are shown and nothing more.
#include "gui/QtText.h"
#include "gui/views/ListViewModel.h"
#include "gui/views/Views.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>

namespace gui {
namespace {

// The model is built over the same list view the view keeps, and it is parented to the tree
// widget, which therefore owns it.
class ListViewView : public ControlView {
public:
    ListViewView(platform::ListView& list, QWidget* parent)
        : ControlView(list, new QTreeView(parent)), list_(list) {
        widget_ = static_cast<QTreeView*>(Widget());
        model_ = new ListViewModel(list, widget_);
        widget_->setModel(model_);
        widget_->setRootIsDecorated(false);
        widget_->setItemsExpandable(false);
        widget_->setUniformRowHeights(true);
        widget_->setAllColumnsShowFocus(true);
        widget_->setSelectionMode(QAbstractItemView::SingleSelection);
        widget_->setSelectionBehavior(QAbstractItemView::SelectRows);
        widget_->header()->setStretchLastSection(false);
        widget_->header()->setSectionsMovable(false);
        // A toggle is dropped while Syncing() or after Detached(). It is also dropped when the row
        // lies at or past the list view's own Count(), since the model's rows can trail the list
        // until the next Sync.
        model_->UserCheck = [this](int row) {
            if (!Syncing() && !Detached() && row < list_.Count()) {
                UserAction([&] { list_.UserToggleCheck(row); });
            }
        };
        // When the current index becomes invalid, SetSelectedIndex receives -1.
        connect(widget_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex& current) {
                    const int row = current.isValid() ? current.row() : -1;
                    UserAction([&] { list_.SetSelectedIndex(row); });
                });
        // A click is reported even on a row that is already current, when currentRowChanged does
        // not fire.
        connect(widget_, &QTreeView::clicked, this, [this](const QModelIndex& index) {
            if (index.isValid()) {
                UserAction([&] { list_.UserSelect(index.row()); });
            }
        });
        connect(widget_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
            if (index.isValid()) {
                UserAction([&] { list_.UserDoubleClick(index.row()); });
            }
        });
    }

    // model_ is a QPointer because the tree widget owns the model. If the widget is gone first,
    // model_ reads null and Detaching skips it.
    ~ListViewView() override { Detaching(); }

protected:
    void Detaching() override {
        if (model_ != nullptr) {
            model_->Detach();
        }
    }

    void SyncContent() override {
        // Sync returns true only when the columns changed. Only then are all widths taken again
        // from Columns(), converted by ToPixels.
        if (model_->Sync()) {
            const auto& columns = list_.Columns();
            for (std::size_t i = 0; i < columns.size(); ++i) {
                widget_->setColumnWidth(static_cast<int>(i), ToPixels(columns[i].width));
            }
        }
        const int selected = list_.SelectedIndex();
        // A selected row past the rows the model has shown, say row 150 of 100 shown, first has
        // the pending rows flushed so that setCurrentIndex can reach it. If it is still out of
        // range, the branch below clears instead.
        if (selected >= model_->rowCount()) {
            model_->Flush();
        }
        const QModelIndex current = widget_->currentIndex();
        const int shown = current.isValid() ? current.row() : -1;
        // A selection of -1 is always rechecked, so that a lingering highlight without a current
        // index is cleared too.
        if (shown != selected || selected < 0) {
            if (selected >= 0 && selected < model_->rowCount()) {
                widget_->setCurrentIndex(model_->index(selected, 0));
            } else if (current.isValid() || widget_->selectionModel()->hasSelection()) {
                widget_->setCurrentIndex(QModelIndex());
                widget_->clearSelection();
            }
        }
    }

private:
    platform::ListView& list_;
    QTreeView* widget_;
    QPointer<ListViewModel> model_;
};

} // namespace

std::unique_ptr<ControlView> MakeListViewView(platform::ListView& list, QWidget* parent) {
    return std::make_unique<ListViewView>(list, parent);
}

} // namespace gui
