#pragma once
// Base of every control: kind, name, geometry in twips, visibility, container.
// Each control fires its events through Handler slots that the owning form wires to its
// handler methods; program changes and user actions differ only where the program's own
// logic needs it (a list view's ItemCheck).
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

class Form;

enum class ControlKind {
    TextBox,
    Label,
    CheckBox,
    OptionButton,
    ComboBox,
    ListBox,
    ListView,
    DriveListBox,
    Timer,
    PictureBox,
    Frame,
    CommandButton,
    WebBrowser,
};

const char* KindName(ControlKind kind);

// Colours as 0xRRGGBB.
using Color = std::uint32_t;
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;

struct Geometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// An event handler slot: empty until the form wires it.
using Handler = std::function<void()>;

// How many event handlers are running, nested ones included (a handler can open a modal box
// under which other handlers run). Unloaded forms are deleted only when none runs.
int& HandlerDepth();

// Counts a running handler for as long as it lives.
class HandlerScope {
public:
    HandlerScope() { ++HandlerDepth(); }
    ~HandlerScope() { --HandlerDepth(); }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

inline void Fire(const Handler& h) {
    if (h) {
        HandlerScope scope;
        h();
    }
}

class Control {
public:
    Control(Form& owner, ControlKind kind, std::string name, int index = -1);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind Kind() const { return kind_; }
    const std::string& Name() const { return name_; }
    // Index within a control array, -1 when the control is not in one.
    int Index() const { return index_; }
    Form& Owner() const { return owner_; }

    const Geometry& Geom() const { return geometry_; }
    void Move(int left, int top, int width, int height);
    void SetWidth(int width);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    // The frame or picture box the control sits in (nullptr: the form itself).
    Control* Container() const { return container_; }
    void SetContainer(Control* container);

    // Caption (labels, check boxes, buttons, frames); empty for others.
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // Font and colours, for the front end.
    bool FontBold() const { return bold_; }
    void SetFontBold(bool bold);
    bool FontUnderline() const { return underline_; }
    void SetFontUnderline(bool underline);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int points);
    Color ForeColor() const { return foreColor_; }
    void SetForeColor(Color c);
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color c);
    bool HasBackColor() const { return hasBackColor_; }

    // A picture for picture boxes, frames and forms: a path below the resources, or empty.
    const std::string& Picture() const { return picture_; }
    void SetPicture(const std::string& picture);

    // Mouse pointer over the control shows a hand (web labels, picture buttons).
    bool HandCursor() const { return hand_; }
    void SetHandCursor(bool hand) { hand_ = hand; }

    Handler Click;
    Handler DblClick;

protected:
    // Tells the front end that something visible changed.
    void Changed();

private:
    Form& owner_;
    ControlKind kind_;
    std::string name_;
    int index_;
    Geometry geometry_;
    bool visible_ = true;
    bool enabled_ = true;
    Control* container_ = nullptr;
    std::string caption_;
    bool bold_ = false;
    bool underline_ = false;
    int fontSize_ = 8;
    Color foreColor_ = kBlack;
    Color backColor_ = kWhite;
    bool hasBackColor_ = false;
    std::string picture_;
    bool hand_ = false;
};

// Notified of every change a front end must show.
class FormObserver {
public:
    virtual ~FormObserver() = default;
    virtual void ControlChanged(Control& control) = 0;
    virtual void FormChanged(Form& form) = 0;
    virtual void FormShown(Form& form, bool modal) = 0;
    virtual void FormHidden(Form& form) = 0;
    virtual void FormUnloading(Form& form) = 0;
    // The form object itself is going (after unloading, or dropped without it between tests).
    virtual void FormDestroyed(Form& /*form*/) {}
};

void SetFormObserver(FormObserver* observer);
FormObserver* CurrentFormObserver();

} // namespace platform
