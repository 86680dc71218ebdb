/*
 * ItemList holds the items and a selected index (-1 for none) shared by ListBox and ComboBox, and
 * calls the virtual SelectionChanged only when SetListIndex really moves the selection. ListBox
 * answers with Click and takes its text from the selection; ComboBox keeps its own edit text and
 * copies the selected item into it before Click.
 */
#include "platform/forms/ItemLists.h"

#include "platform/forms/PropertyFailures.h"

#include <utility>

namespace platform {

const std::string& ItemList::List(int index) const {
    if (index < 0 || index >= ListCount()) {
        InvalidIndex();
    }
    return items_[static_cast<std::size_t>(index)];
}

void ItemList::AddItem(const std::string& item) {
    items_.push_back(item);
    Changed();
}

// The selection follows its item: removing the selected one clears it, and removing one before it
// shifts it, so selection 3 becomes 2 after removing item 1. Neither case calls SelectionChanged.
void ItemList::RemoveItem(int index) {
    if (index < 0 || index >= ListCount()) {
        InvalidIndex();
    }
    items_.erase(items_.begin() + index);
    if (listIndex_ == index) {
        listIndex_ = -1;
    } else if (listIndex_ > index) {
        --listIndex_;
    }
    Changed();
}

void ItemList::Clear() {
    items_.clear();
    listIndex_ = -1;
    Changed();
}

void ItemList::SetListIndex(int index) {
    if (index < -1 || index >= ListCount()) {
        InvalidIndex();
    }
    if (index == listIndex_) {
        return;
    }
    listIndex_ = index;
    Changed();
    SelectionChanged();
}

ListBox::ListBox(Form& owner, std::string name, int index)
    : ItemList(owner, ControlKind::ListBox, std::move(name), index) {}

std::string ListBox::Text() const {
    return listIndex_ >= 0 ? items_[static_cast<std::size_t>(listIndex_)] : std::string();
}

void ListBox::SetText(const std::string& text) {
    for (int i = 0; i < ListCount(); ++i) {
        if (items_[static_cast<std::size_t>(i)] == text) {
            SetListIndex(i);
            return;
        }
    }
}

void ListBox::SelectionChanged() {
    Fire(Click);
}

ComboBox::ComboBox(Form& owner, std::string name, int index)
    : ItemList(owner, ControlKind::ComboBox, std::move(name), index) {}

// The text need not be an item and leaves listIndex_ alone; setting the same text fires nothing.
void ComboBox::SetText(const std::string& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    Changed();
    Fire(Change);
}

void ComboBox::UserKeyDown(int keyCode, int shift) {
    if (KeyDown) {
        HandlerScope scope;
        KeyDown(keyCode, shift);
    }
}

// Clearing the selection with -1 keeps the edit text and still fires Click.
void ComboBox::SelectionChanged() {
    if (listIndex_ >= 0) {
        text_ = items_[static_cast<std::size_t>(listIndex_)];
        Changed();
    }
    Fire(Click);
}

} // namespace platform
