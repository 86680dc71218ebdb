/*
 * A list view keeps rows of text, sub-items and a check flag, plus a selected row (-1 for none)
 * and its columns. Row edits go through RowChanged, which sets changedRow_ only while Changed()
 * runs and resets it to -1 after, so any other change names no particular row. The User methods
 * apply what the user did, then fire Click, DblClick or ItemCheck.
 */
#include "platform/forms/ListView.h"

#include "platform/forms/PropertyFailures.h"

#include <utility>

namespace platform {

ListView::ListView(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::ListView, std::move(name), index) {}

void ListView::RowChanged(int row) {
    changedRow_ = row;
    Changed();
    changedRow_ = -1;
}

void ListView::SetColumns(std::vector<Column> columns) {
    columns_ = std::move(columns);
    Changed();
}

void ListView::SetCheckboxes(bool checkboxes) {
    if (checkboxes_ != checkboxes) {
        checkboxes_ = checkboxes;
        Changed();
    }
}

int ListView::Add(const std::string& text) {
    items_.push_back({text, {}, false});
    RowChanged(Count() - 1);
    return Count() - 1;
}

int ListView::Add(const std::string& text, std::vector<std::string> subItems) {
    items_.push_back({text, std::move(subItems), false});
    RowChanged(Count() - 1);
    return Count() - 1;
}

ListItem& ListView::Item(int index) {
    if (index < 0 || index >= Count()) {
        InvalidIndex();
    }
    return items_[static_cast<std::size_t>(index)];
}

const ListItem& ListView::Item(int index) const {
    if (index < 0 || index >= Count()) {
        InvalidIndex();
    }
    return items_[static_cast<std::size_t>(index)];
}

void ListView::SetSubItem(int index, int sub, const std::string& text) {
    auto& item = Item(index);
    // Sub-items count from 1, the item's own text being 0; the list grows with empty strings as
    // needed, so sub 3 on a row with one sub-item gives three, the second empty.
    if (sub < 1) {
        InvalidIndex();
    }
    if (item.subItems.size() < static_cast<std::size_t>(sub)) {
        item.subItems.resize(static_cast<std::size_t>(sub));
    }
    item.subItems[static_cast<std::size_t>(sub - 1)] = text;
    RowChanged(index);
}

void ListView::SetChecked(int index, bool checked) {
    Item(index).checked = checked;
    RowChanged(index);
}

void ListView::Remove(int index) {
    // Called only for its range check, which fails before anything is erased.
    Item(index);
    items_.erase(items_.begin() + index);
    if (selected_ == index) {
        selected_ = -1;
    } else if (selected_ > index) {
        --selected_;
    }
    Changed();
}

void ListView::Clear() {
    items_.clear();
    selected_ = -1;
    Changed();
}

// Unlike ItemList, setting the same index still reports Changed, and no event fires here.
void ListView::SetSelectedIndex(int index) {
    if (index < -1 || index >= Count()) {
        InvalidIndex();
    }
    selected_ = index;
    Changed();
}

void ListView::UserSelect(int index) {
    SetSelectedIndex(index);
    Fire(Click);
}

void ListView::UserDoubleClick(int index) {
    SetSelectedIndex(index);
    Fire(DblClick);
}

// The flag is toggled and reported before ItemCheck runs, so the handler sees the new state.
void ListView::UserToggleCheck(int index) {
    auto& item = Item(index);
    item.checked = !item.checked;
    RowChanged(index);
    if (ItemCheck) {
        HandlerScope scope;
        ItemCheck(index);
    }
}

} // namespace platform
