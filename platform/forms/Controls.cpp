/*
 * Implements the program's concrete controls: text boxes with an optional link channel, check and
 * option buttons, list and combo boxes built on one item list, a report list view, a drive list, a
 * timer and a browser. Program setters update state, call Changed so the front end redraws, and
 * then fire the matching event slot, so a handler sees the new value. The list view's User*
 * methods fire Click, DblClick or ItemCheck, which its setters never fire. Bad indices and values
 * raise Failure through InvalidIndex and InvalidValue. Links go through one process-wide
 * TextLinkBackend, and timers report changes to the event loop.
 */
#include "platform/forms/Controls.h"

#include "platform/Failure.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/fs/Drives.h"

#include <cctype>
#include <filesystem>

namespace platform {
namespace {
// Null until SetTextLinkBackend installs a backend; every link operation checks for that.
TextLinkBackend*& LinkBackend() {
    static TextLinkBackend* backend = nullptr;
    return backend;
}

[[noreturn]] void InvalidIndex() {
    Fail(FailureKind::InvalidPropertyArrayIndex);
}
[[noreturn]] void InvalidValue() {
    Fail(FailureKind::InvalidPropertyValue);
}
} // namespace

void SetTextLinkBackend(TextLinkBackend* backend) {
    LinkBackend() = backend;
}

// ---- TextBox ----

TextBox::TextBox(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::TextBox, std::move(name), index) {}

// Only a box whose link is open asks the backend to drop it.
TextBox::~TextBox() {
    if (linkMode_ != 0 && LinkBackend() != nullptr) {
        LinkBackend()->Disconnect(*this);
    }
}

// Equal text returns before Changed and Change, so a link delivering the same text twice runs no
// handler.
void TextBox::SetText(const std::string& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    Changed();
    Fire(Change);
}

// Any mode other than 0 or 1 fails before the current link is touched.
void TextBox::SetLinkMode(int mode) {
    if (mode != 0 && mode != 1) {
        InvalidValue();
    }
    // Switching off always ends with mode 0, even when no backend is installed.
    if (mode == 0) {
        if (linkMode_ != 0 && LinkBackend() != nullptr) {
            LinkBackend()->Disconnect(*this);
        }
        linkMode_ = 0;
        return;
    }
    // Without a backend, automatic mode cannot be set and the mode stays as it was.
    if (LinkBackend() == nullptr) {
        Fail(FailureKind::LinkNoResponse);
    }
    if (linkMode_ == 1) {
        // Setting automatic again re-opens the link, as the program's timer relies on.
        LinkBackend()->Disconnect(*this);
        linkMode_ = 0;
    }
    const auto first = LinkBackend()->Connect(*this); // throws when no source runs
    // Linked before the first text is delivered: its Change handler may run the loop (a
    // message box), whose timers must find the link open rather than open it again.
    linkMode_ = 1;
    if (first) {
        LinkReceived(*first);
    }
}

// Poking needs an open link; Failure is raised before the backend is reached.
void TextBox::LinkPoke() {
    if (linkMode_ == 0 || LinkBackend() == nullptr) {
        Fail(FailureKind::LinkNotOpen);
    }
    LinkBackend()->Poke(*this);
}

void TextBox::LinkReceived(const std::string& text) {
    SetText(text);
}

// A closed link fires LinkClose, whereas LinkFailed below only resets the mode.
void TextBox::LinkClosed() {
    linkMode_ = 0;
    Fire(LinkClose);
}

void TextBox::LinkFailed() {
    linkMode_ = 0;
}

// ---- simple controls ----

Label::Label(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::Label, std::move(name), index) {}

CommandButton::CommandButton(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::CommandButton, std::move(name), index) {}

PictureBox::PictureBox(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::PictureBox, std::move(name), index) {}

Frame::Frame(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::Frame, std::move(name), index) {}

// ---- CheckBox / OptionButton ----

CheckBox::CheckBox(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::CheckBox, std::move(name), index) {}

// The range check comes before the equality check, so SetValue(3) fails even when nothing would
// change.
void CheckBox::SetValue(int value) {
    if (value < 0 || value > 2) {
        InvalidValue();
    }
    if (value == value_) {
        return;
    }
    value_ = value;
    Changed();
    Fire(Click);
}

// A disabled box ignores the click. Otherwise 0 becomes 1, and 1 or 2 becomes 0, each through
// SetValue so Click fires.
void CheckBox::UserClick() {
    if (Enabled()) {
        SetValue(value_ == 0 ? 1 : 0);
    }
}

OptionButton::OptionButton(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::OptionButton, std::move(name), index) {}

// Click fires only when the button turns on; clearing it is silent, and other option buttons are
// not touched here.
void OptionButton::SetValue(bool value) {
    if (value == value_) {
        return;
    }
    value_ = value;
    Changed();
    if (value_) {
        Fire(Click);
    }
}

// ---- ItemList / ListBox / ComboBox ----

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

// The selection follows its item. With items a, b, c and c selected (2), removing index 0 leaves
// selection 1, still c. Removing the selected item deselects to -1 without firing
// SelectionChanged.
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

// Deselects without calling SelectionChanged, so no Click fires.
void ItemList::Clear() {
    items_.clear();
    listIndex_ = -1;
    Changed();
}

// The early return on an equal index means selecting the current item again fires no second Click.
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

// The first item with equal text wins, and the selection goes through SetListIndex, so Click fires
// only when the index actually moves.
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

// The edit text is independent of the list: setting it leaves ListIndex as it is.
void ComboBox::SetText(const std::string& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    Changed();
    Fire(Change);
}

// KeyDown takes arguments, so it cannot go through Fire; the scope is opened here by hand to keep
// HandlerDepth counting it.
void ComboBox::UserKeyDown(int keyCode, int shift) {
    if (KeyDown) {
        HandlerScope scope;
        KeyDown(keyCode, shift);
    }
}

// The selected item's text is copied into text_ directly, so Change does not fire. Deselecting
// (-1) keeps the old text but still fires Click.
void ComboBox::SelectionChanged() {
    if (listIndex_ >= 0) {
        text_ = items_[static_cast<std::size_t>(listIndex_)];
        Changed();
    }
    Fire(Click);
}

// ---- ListView ----

ListView::ListView(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::ListView, std::move(name), index) {}

// ChangedRow reports the row only while observers run inside Changed; it is reset to -1
// afterwards, so changes not made through RowChanged report -1.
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

// Sub-items are 1-based. Setting sub 3 on a row holding one sub-item resizes the list to three,
// and sub 2 becomes empty.
void ListView::SetSubItem(int index, int sub, const std::string& text) {
    auto& item = Item(index);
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

// Item is called only for its range check, so a bad index fails before anything is erased.
void ListView::Remove(int index) {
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

// There is no early return here: an equal index still redraws, and no Click fires.
void ListView::SetSelectedIndex(int index) {
    if (index < -1 || index >= Count()) {
        InvalidIndex();
    }
    selected_ = index;
    Changed();
}

// Click fires even when the row was already selected, because SetSelectedIndex does not compare
// values.
void ListView::UserSelect(int index) {
    SetSelectedIndex(index);
    Fire(Click);
}

void ListView::UserDoubleClick(int index) {
    SetSelectedIndex(index);
    Fire(DblClick);
}

// The check flips and the row is redrawn before ItemCheck runs, so the handler reads the new
// state.
void ListView::UserToggleCheck(int index) {
    auto& item = Item(index);
    item.checked = !item.checked;
    RowChanged(index);
    if (ItemCheck) {
        HandlerScope scope;
        ItemCheck(index);
    }
}

// ---- DriveListBox ----

DriveListBox::DriveListBox(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::DriveListBox, std::move(name), index) {
    // The loop does not stop at a match, so the last entry equal to "c:" wins. For drives a:, c:,
    // d: the index becomes 1.
    ReadDrives();
    // The current drive: c: where it is listed, else the first.
    listIndex_ = drives_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        if (drives_[i] == "c:") {
            listIndex_ = static_cast<int>(i);
        }
    }
}

std::string DriveListBox::Drive() const {
    return listIndex_ >= 0 ? drives_[static_cast<std::size_t>(listIndex_)] : std::string();
}

std::string DriveListBox::List(int index) const {
    if (index < 0 || index >= ListCount()) {
        InvalidIndex();
    }
    return drives_[static_cast<std::size_t>(index)];
}

// Only the first character is lower-cased and compared with each listed drive's first character,
// so "E:\x" selects a listed "e:". A text shorter than two characters, or without a colon second,
// fails.
void DriveListBox::SetDrive(const std::string& drive) {
    if (drive.size() >= 2 && drive[1] == ':') {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(drive[0])));
        for (std::size_t i = 0; i < drives_.size(); ++i) {
            if (drives_[i][0] == letter) {
                SetListIndex(static_cast<int>(i));
                return;
            }
        }
    }
    Fail(FailureKind::DeviceUnavailable);
}

// Unlike the item lists, -1 is rejected here. The folder check runs before the index changes, so a
// missing medium leaves the selection and fires no Change.
void DriveListBox::SetListIndex(int index) {
    if (index < 0 || index >= ListCount()) {
        InvalidIndex();
    }
    if (index == listIndex_) {
        return;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(folders_[static_cast<std::size_t>(index)], ec)) {
        Fail(FailureKind::DeviceUnavailable);
    }
    listIndex_ = index;
    Changed();
    Fire(Change);
}

void DriveListBox::ReadDrives() {
    drives_.clear();
    folders_.clear();
    for (const auto& d : fs::ListDrives()) {
        drives_.push_back(d.drive);
        folders_.push_back(d.folder.string());
    }
}

// Change fires only when the selected drive's text differs afterwards. If the selected "e:" is
// gone, selection falls to the first drive and Change fires.
void DriveListBox::Refresh() {
    const std::string current = Drive();
    ReadDrives();
    listIndex_ = drives_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        if (drives_[i] == current) {
            listIndex_ = static_cast<int>(i);
        }
    }
    Changed();
    if (Drive() != current) {
        Fire(Change);
    }
}

// ---- Timer ----

Timer::Timer(Form& owner, std::string name, int intervalMs, bool enabled)
    : Control(owner, ControlKind::Timer, std::move(name)), interval_(intervalMs),
      timerEnabled_(enabled) {}

// The loop is told the timer is going so it stops scheduling it.
Timer::~Timer() {
    Loop().TimerGone(*this);
}

bool Timer::Live() const {
    return Owner().Loaded();
}

// Zero is allowed; each accepted value is reported to the event loop.
void Timer::SetInterval(int ms) {
    if (ms < 0) {
        InvalidValue();
    }
    interval_ = ms;
    Loop().TimerStateChanged(*this);
}

// This flag is separate from the Control enabled state that the base setter keeps.
void Timer::SetEnabled(bool enabled) {
    timerEnabled_ = enabled;
    Loop().TimerStateChanged(*this);
}

void Timer::FireTick() {
    Fire(Tick);
}

// ---- WebBrowser ----

WebBrowser::WebBrowser(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::WebBrowser, std::move(name), index) {}

// Every call is appended to History, duplicates included.
void WebBrowser::Navigate(const std::string& url) {
    location_ = url;
    history_.push_back(url);
    Changed();
}

} // namespace platform
