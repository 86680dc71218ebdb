#pragma once
// A report-style list view with optional check boxes.
#include "platform/forms/Control.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ListItem {
    std::string text;
    std::vector<std::string> subItems;
    bool checked = false;
};

class ListView : public Control {
public:
    ListView(Form& owner, std::string name, int index = -1);
    struct Column {
        std::string header;
        int width;
    };
    const std::vector<Column>& Columns() const { return columns_; }
    void SetColumns(std::vector<Column> columns);
    bool Checkboxes() const { return checkboxes_; }
    void SetCheckboxes(bool checkboxes);
    // The row that the last change touched alone (Add, SetSubItem, SetChecked, a user's check),
    // or -1 when it may have touched any row (Remove, Clear, columns, check boxes). A front end
    // updates only that row.
    int ChangedRow() const { return changedRow_; }

    int Count() const { return static_cast<int>(items_.size()); }
    int Add(const std::string& text);
    // A row with its sub-items (1, 2, ...) in one change.
    int Add(const std::string& text, std::vector<std::string> subItems);
    ListItem& Item(int index); // throws Failure when out of range
    const ListItem& Item(int index) const;
    void SetSubItem(int index, int sub, const std::string& text);
    void SetChecked(int index, bool checked); // program change: no ItemCheck
    void Remove(int index);
    void Clear();
    // The selected row, -1 when none.
    int SelectedIndex() const { return selected_; }
    void SetSelectedIndex(int index);

    // User actions (front end and tests).
    void UserSelect(int index);
    void UserDoubleClick(int index);
    void UserToggleCheck(int index);

    std::function<void(int index)> ItemCheck;

private:
    void RowChanged(int row);
    std::vector<ListItem> items_;
    std::vector<Column> columns_;
    bool checkboxes_ = false;
    int selected_ = -1;
    int changedRow_ = -1;
};

} // namespace platform
