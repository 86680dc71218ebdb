/*
 * Presents a platform::ListView as a flat table for Qt item views. rows_ is the row count the
 * views have been told of, and it may trail the list's real Count. Sync is called after each
 * change to the list: it resets the model when the columns, the checkbox setting or a shrink make
 * the old rows invalid, and it defers single appended rows to one Flush on a zero-delay timer.
 * Otherwise it signals the changed row. Detach empties the model, and later Sync and Flush calls
 * then do nothing.
 */
#include "gui/views/ListViewModel.h"

#include "gui/QtText.h"

#include <QTimer>

#include <algorithm>

namespace gui {

ListViewModel::ListViewModel(platform::ListView& list, QObject* parent)
    : QAbstractTableModel(parent), list_(&list) {}

void ListViewModel::Detach() {
    beginResetModel();
    list_ = nullptr;
    rows_ = 0;
    endResetModel();
}

bool ListViewModel::Sync() {
    if (list_ == nullptr) {
        return false;
    }
    std::vector<std::pair<std::string, int>> columns;
    for (const auto& c : list_->Columns()) {
        columns.emplace_back(c.header, c.width);
    }
    const int count = list_->Count();
    const bool columnsChanged = columns != columns_;
    if (columnsChanged || checkboxes_ != list_->Checkboxes() || count < rows_) {
        // Rows went or every row looks different: the views read everything again.
        beginResetModel();
        columns_ = std::move(columns);
        checkboxes_ = list_->Checkboxes();
        rows_ = count;
        announcedCount_ = count;
        endResetModel();
        // Only a column change reports true; a change of the checkbox setting or a shrink alone
        // returns false.
        return columnsChanged;
    }
    const int row = list_->ChangedRow();
    if (count > rows_) {
        // Example: rows_ is 5 and announcedCount_ is 5; the list grows to 6 with ChangedRow 5,
        // then to 7 with ChangedRow 6. Both calls return early, and the timer's Flush inserts rows
        // 5 and 6 in one insertion. An empty list, or a jump of more than one row, flushes at
        // once.
        if (rows_ > 0 && count == announcedCount_ + 1 && row == count - 1) {
            // One more row at the end of a list that already shows rows: the views hear of
            // it with the others once the program waits for the user again, so that a fill
            // of many rows costs the views one insertion.
            announcedCount_ = count;
            if (!flushQueued_) {
                flushQueued_ = true;
                QTimer::singleShot(0, this, [this] { Flush(); });
            }
            return false;
        }
        Flush();
    } else if (row >= rows_) {
        Flush(); // a row not shown yet changed: it must be there to show the change
    }
    announcedCount_ = count;
    if (rows_ == 0) {
        return false;
    }
    const int last = columnCount() - 1;
    // A ChangedRow outside the shown rows refreshes every row.
    if (row >= 0 && row < rows_) {
        emit dataChanged(index(row, 0), index(row, last));
    } else {
        emit dataChanged(index(0, 0), index(rows_ - 1, last));
    }
    return false;
}

void ListViewModel::Flush() {
    flushQueued_ = false;
    // A detached model counts as empty, so a flush queued before Detach inserts nothing.
    const int count = list_ != nullptr ? list_->Count() : 0;
    if (count > rows_) {
        beginInsertRows(QModelIndex(), rows_, count - 1);
        rows_ = count;
        endInsertRows();
    }
}

const platform::ListItem* ListViewModel::ItemAt(int row) const {
    // The row is checked against both rows_ and the list's Count, since either may be ahead of the
    // other.
    if (list_ == nullptr || row < 0 || row >= rows_ || row >= list_->Count()) {
        return nullptr;
    }
    return &list_->Item(row);
}

int ListViewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ListViewModel::columnCount(const QModelIndex& parent) const {
    // There is at least one column, so a list without column definitions still shows its item text
    // in column 0.
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(columns_.size()));
}

QVariant ListViewModel::data(const QModelIndex& index, int role) const {
    const platform::ListItem* item = ItemAt(index.row());
    if (item == nullptr) {
        return {};
    }
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        if (column == 0) {
            return ToQ(item->text);
        }
        const auto sub = static_cast<std::size_t>(column - 1);
        return sub < item->subItems.size() ? ToQ(item->subItems[sub]) : QString();
    }
    if (role == Qt::CheckStateRole && column == 0 && checkboxes_) {
        return item->checked ? Qt::Checked : Qt::Unchecked;
    }
    return {};
}

bool ListViewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    const platform::ListItem* item = ItemAt(index.row());
    if (item == nullptr || role != Qt::CheckStateRole || index.column() != 0 || !checkboxes_) {
        return false;
    }
    // The item is not changed here: data keeps reporting item->checked, and UserCheck runs only
    // when the requested state differs from it.
    const bool checked = value.toInt() == Qt::Checked;
    if (checked != item->checked && UserCheck) {
        UserCheck(index.row());
    }
    return true;
}

Qt::ItemFlags ListViewModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (checkboxes_ && index.column() == 0) {
        f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

QVariant ListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= static_cast<int>(columns_.size())) {
        return {};
    }
    return ToQ(columns_[static_cast<std::size_t>(section)].first);
}

} // namespace gui
