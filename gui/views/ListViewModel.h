#pragma once
// The rows of a list view as a Qt item model that reads them from the list view itself: no
// copy per row, so a list of tens of thousands of songs fills and scrolls at once. Sync()
// tells the views what the last change of the list view touched.
#include "platform/forms/ListView.h"

#include <QAbstractTableModel>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gui {

class ListViewModel : public QAbstractTableModel {
public:
    explicit ListViewModel(platform::ListView& list, QObject* parent = nullptr);

    // Called when the user sets or clears the check box of a row.
    std::function<void(int row)> UserCheck;

    // Brings the announced rows and columns in line with the list view. Returns true when
    // the columns changed (their widths then need setting again).
    bool Sync();
    // Shows the rows added at the end since the last time, at once.
    void Flush();
    // The list view is going: the model shows no rows from now on.
    void Detach();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const platform::ListItem* ItemAt(int row) const;

    platform::ListView* list_;
    int rows_ = 0;           // the rows the views know of
    int announcedCount_ = 0; // the list view's row count at the last sync
    bool flushQueued_ = false;
    std::vector<std::pair<std::string, int>> columns_;
    bool checkboxes_ = false;
};

} // namespace gui
