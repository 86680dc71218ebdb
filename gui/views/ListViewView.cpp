// ListView: a QTreeWidget in report style, with check boxes when the model has them. Only
// the user's own check marks reach ItemCheck; the program's are shown and nothing more.
#include "gui/QtText.h"
#include "gui/views/Views.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace gui {
namespace {

bool SameItem(const platform::ListItem& a, const platform::ListItem& b) {
    return a.text == b.text && a.subItems == b.subItems && a.checked == b.checked;
}

class ListViewView : public ControlView {
public:
    ListViewView(platform::ListView& list, QWidget* parent)
        : ControlView(list, new QTreeWidget(parent)), list_(list) {
        widget_ = static_cast<QTreeWidget*>(Widget());
        widget_->setRootIsDecorated(false);
        widget_->setUniformRowHeights(true);
        widget_->setAllColumnsShowFocus(true);
        widget_->setSelectionMode(QAbstractItemView::SingleSelection);
        widget_->header()->setStretchLastSection(false);
        connect(widget_, &QTreeWidget::itemChanged, this,
                [this](QTreeWidgetItem* item, int column) { CheckChanged(item, column); });
        connect(widget_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            const int row = RowOf(item);
            UserAction([&] { list_.SetSelectedIndex(row); });
        });
        connect(widget_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
            const int row = RowOf(item);
            if (row >= 0) {
                UserAction([&] { list_.UserSelect(row); });
            }
        });
        connect(widget_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
            const int row = RowOf(item);
            if (row >= 0) {
                UserAction([&] { list_.UserDoubleClick(row); });
            }
        });
    }

protected:
    void SyncContent() override {
        SyncColumns();
        const bool checkboxesChanged = checkboxes_ != list_.Checkboxes;
        checkboxes_ = list_.Checkboxes;
        const int count = list_.Count();
        while (widget_->topLevelItemCount() > count) {
            delete widget_->takeTopLevelItem(widget_->topLevelItemCount() - 1);
        }
        shown_.resize(std::min(shown_.size(), static_cast<std::size_t>(count)));
        while (widget_->topLevelItemCount() < count) {
            widget_->addTopLevelItem(new QTreeWidgetItem());
        }
        for (int row = 0; row < count; ++row) {
            const auto& item = list_.Item(row);
            const auto i = static_cast<std::size_t>(row);
            if (i < shown_.size() && SameItem(shown_[i], item) && !checkboxesChanged) {
                continue;
            }
            ShowItem(*widget_->topLevelItem(row), item);
            if (i < shown_.size()) {
                shown_[i] = item;
            } else {
                shown_.push_back(item);
            }
        }
        const int selected = list_.SelectedIndex();
        if (RowOf(widget_->currentItem()) != selected || selected < 0) {
            if (selected >= 0 && selected < count) {
                widget_->setCurrentItem(widget_->topLevelItem(selected));
            } else {
                widget_->setCurrentItem(nullptr);
                widget_->clearSelection();
            }
        }
    }

private:
    int RowOf(QTreeWidgetItem* item) const {
        return item != nullptr ? widget_->indexOfTopLevelItem(item) : -1;
    }

    void SyncColumns() {
        std::vector<std::pair<std::string, int>> columns;
        for (const auto& c : list_.Columns) {
            columns.emplace_back(c.header, c.width);
        }
        if (columns == columns_) {
            return;
        }
        columns_ = columns;
        widget_->setColumnCount(std::max<int>(1, static_cast<int>(columns.size())));
        QStringList headers;
        for (const auto& c : columns) {
            headers << ToQ(c.first);
        }
        widget_->setHeaderLabels(headers);
        for (std::size_t i = 0; i < columns.size(); ++i) {
            widget_->setColumnWidth(static_cast<int>(i), ToPixels(columns[i].second));
        }
        shown_.clear(); // sub-items may now fall in other columns
    }

    void ShowItem(QTreeWidgetItem& row, const platform::ListItem& item) {
        row.setText(0, ToQ(item.text));
        for (int column = 1; column < widget_->columnCount(); ++column) {
            const auto sub = static_cast<std::size_t>(column - 1);
            row.setText(column, sub < item.subItems.size() ? ToQ(item.subItems[sub]) : QString());
        }
        if (list_.Checkboxes) {
            row.setFlags(row.flags() | Qt::ItemIsUserCheckable);
            row.setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
        } else {
            row.setFlags(row.flags() & ~Qt::ItemIsUserCheckable);
            row.setData(0, Qt::CheckStateRole, QVariant());
        }
    }

    void CheckChanged(QTreeWidgetItem* item, int column) {
        if (column != 0 || Syncing() || Detached() || !list_.Checkboxes) {
            return;
        }
        const int row = RowOf(item);
        if (row < 0 || row >= list_.Count()) {
            return;
        }
        const bool checked = item->checkState(0) == Qt::Checked;
        if (checked != list_.Item(row).checked) {
            UserAction([&] { list_.UserToggleCheck(row); });
        }
    }

    platform::ListView& list_;
    QTreeWidget* widget_;
    std::vector<platform::ListItem> shown_;
    std::vector<std::pair<std::string, int>> columns_;
    bool checkboxes_ = false;
};

} // namespace

std::unique_ptr<ControlView> MakeListViewView(platform::ListView& list, QWidget* parent) {
    return std::make_unique<ListViewView>(list, parent);
}

} // namespace gui
