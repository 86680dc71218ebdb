#pragma once
// List boxes and combo boxes, over their shared item list.
#include "platform/forms/Control.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Shared item list of list boxes and combo boxes.
class ItemList : public Control {
public:
    using Control::Control;
    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::string& List(int index) const; // throws Failure when out of range
    void AddItem(const std::string& item);
    void RemoveItem(int index); // throws Failure when out of range
    void Clear();
    // -1 when nothing is selected.
    int ListIndex() const { return listIndex_; }
    void SetListIndex(int index); // throws Failure when out of range (-1 allowed)
    const std::vector<std::string>& Items() const { return items_; }

protected:
    virtual void SelectionChanged() {}
    std::vector<std::string> items_;
    int listIndex_ = -1;
};

class ListBox : public ItemList {
public:
    ListBox(Form& owner, std::string name, int index = -1);
    // The selected item's text (empty when none).
    std::string Text() const;
    // Selects the item of that text; a text that is no item leaves the selection as it is.
    void SetText(const std::string& text);

protected:
    void SelectionChanged() override;
};

class ComboBox : public ItemList {
public:
    ComboBox(Form& owner, std::string name, int index = -1);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    // Key pressed in the edit field (key code as the Windows virtual key: 13 is Enter).
    std::function<void(int keyCode, int shift)> KeyDown;
    void UserKeyDown(int keyCode, int shift = 0);
    Handler Change;

protected:
    void SelectionChanged() override;

private:
    std::string text_;
};

} // namespace platform
