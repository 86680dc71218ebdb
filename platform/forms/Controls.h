#pragma once
// The controls the program's windows use. Each fires its events through Handler slots that
// the owning form wires to its handler methods; program changes and user actions differ
// only where the program's own logic needs it (a list view's ItemCheck).
#include "platform/forms/Control.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

class TextBox : public Control {
public:
    TextBox(Form& owner, std::string name, int index = -1);
    ~TextBox() override;
    const std::string& Text() const { return text_; }
    // Change fires only when the text really changes.
    void SetText(const std::string& text);
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool m) { multiLine_ = m; }
    bool Locked() const { return locked_; }
    void SetLocked(bool l) { locked_ = l; }

    // Link properties of the DDE-style link channel.
    std::string LinkTopic;
    std::string LinkItem;
    int LinkTimeout = 50;
    // 0 none, 1 automatic. Setting 1 connects (throws platform::Failure when no source runs)
    // and sets the mode before the source's first text arrives, so a Change handler run by
    // that text finds the link open. The text may arrive later, on a turn of the loop.
    int LinkMode() const { return linkMode_; }
    void SetLinkMode(int mode);
    // Sends the text to the source's item.
    void LinkPoke();
    // Called by the link channel: new text from the source, the link closed, or a link being
    // opened given up (the source refused it or did not answer in time; no LinkClose).
    void LinkReceived(const std::string& text);
    void LinkClosed();
    void LinkFailed();

    Handler Change;
    Handler LinkClose;

private:
    std::string text_;
    bool multiLine_ = false;
    bool locked_ = false;
    int linkMode_ = 0;
};

// What the link channel must do for a destination text box (installed by platform/dde).
class TextLinkBackend {
public:
    virtual ~TextLinkBackend() = default;
    // Opens the link without waiting for the source: throws Failure when no source runs;
    // returns the item's text when the answer is already there, otherwise the text comes
    // later through LinkReceived (or the attempt ends through LinkFailed).
    virtual std::optional<std::string> Connect(TextBox& box) = 0;
    virtual void Disconnect(TextBox& box) = 0;
    virtual void Poke(TextBox& box) = 0; // throws Failure when not connected
};
void SetTextLinkBackend(TextLinkBackend* backend);

class Label : public Control {
public:
    Label(Form& owner, std::string name, int index = -1);
};

class CommandButton : public Control {
public:
    CommandButton(Form& owner, std::string name, int index = -1);
};

class PictureBox : public Control {
public:
    PictureBox(Form& owner, std::string name, int index = -1);
};

class Frame : public Control {
public:
    Frame(Form& owner, std::string name, int index = -1);
};

class CheckBox : public Control {
public:
    CheckBox(Form& owner, std::string name, int index = -1);
    // 0 clear, 1 ticked, 2 grey. Click fires when the value changes.
    int Value() const { return value_; }
    void SetValue(int value); // throws Failure for anything but 0, 1, 2
    // A user's click: ticks a clear box, clears a ticked or grey one.
    void UserClick();

private:
    int value_ = 0;
};

class OptionButton : public Control {
public:
    OptionButton(Form& owner, std::string name, int index = -1);
    bool Value() const { return value_; }
    void SetValue(bool value);

private:
    bool value_ = false;
};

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
    // Key pressed in the edit part (key code as the Windows virtual key: 13 is Enter).
    std::function<void(int keyCode, int shift)> KeyDown;
    void UserKeyDown(int keyCode, int shift = 0);
    Handler Change;

protected:
    void SelectionChanged() override;

private:
    std::string text_;
};

// A report-style list view with optional check boxes.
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

// The system's drives (see platform/fs/Drives.h), one selected.
class DriveListBox : public Control {
public:
    DriveListBox(Form& owner, std::string name, int index = -1);
    // The selected drive as the list gives it: a letter and a colon ("e:").
    std::string Drive() const;
    // Selects the drive whose letter the text starts with; throws Failure (68, "Device
    // unavailable") when no such drive is listed.
    void SetDrive(const std::string& drive);
    int ListCount() const { return static_cast<int>(drives_.size()); }
    std::string List(int index) const;
    int ListIndex() const { return listIndex_; }
    // Throws Failure when out of range, or (68) when the drive's folder is not there now,
    // as for a drive without a medium; the selection then stays.
    void SetListIndex(int index);
    // Re-reads the system's drives, keeping the selection when its drive is still there.
    void Refresh();
    Handler Change;

private:
    void ReadDrives();
    std::vector<std::string> drives_;
    std::vector<std::string> folders_;
    int listIndex_ = -1;
};

class Timer : public Control {
public:
    Timer(Form& owner, std::string name, int intervalMs = 0, bool enabled = true);
    ~Timer() override;
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    bool Enabled() const { return timerEnabled_; }
    void SetEnabled(bool enabled);
    // Ticks only while its form is loaded.
    bool Live() const;
    void FireTick();
    Handler Tick;

private:
    int interval_;
    bool timerEnabled_;
};

// A browser control. Nothing is read back: headless it records the addresses it was sent
// to; the front end loads them.
class WebBrowser : public Control {
public:
    WebBrowser(Form& owner, std::string name, int index = -1);
    void Navigate(const std::string& url);
    const std::string& LocationURL() const { return location_; }
    const std::vector<std::string>& History() const { return history_; }

private:
    std::string location_;
    std::vector<std::string> history_;
};

} // namespace platform
