#pragma once
// A window: its controls in order, Show/Hide/Unload, and the one global instance per
// window class (FormInstance), created and loaded on first touch.
#include "platform/forms/Control.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Form {
public:
    explicit Form(std::string name);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Name() const { return name_; }
    const std::vector<Control*>& Controls() const { return controls_; }
    // Stacking order, back to front (controls of one container).
    const std::vector<Control*>& ZOrder() const { return zorder_; }
    // Brings a control in front of its siblings.
    void BringToFront(Control& control);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // Client area in twips.
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetClientSize(int width, int height);
    void SetWidth(int width);
    Color BackColor() const { return backColor_; }
    void SetBackColor(Color c);
    const std::string& Picture() const { return picture_; }
    void SetPicture(const std::string& p);
    bool Borderless() const { return borderless_; }
    void SetBorderless(bool b) { borderless_ = b; }
    bool CenterOnScreen() const { return center_; }
    void SetCenterOnScreen(bool c) { center_ = c; }
    bool FixedSize() const { return fixed_; }
    void SetFixedSize(bool f) { fixed_ = f; }

    bool Loaded() const { return loaded_; }
    bool Visible() const { return visible_; }
    void Show(bool modal = false);
    void Hide();
    // Runs Form_Unload (which may cancel), stops the timers and drops the global instance;
    // the next touch loads a fresh one. The object itself lives until the loop is idle.
    void Unload();
    // The user closed the window.
    void UserClose() { Unload(); }

    // Called by FormInstance right after construction.
    void Load();

    // For controls.
    void Register(Control* control);
    void Unregister(Control* control);

protected:
    virtual void Form_Load() {}
    // Set cancel to non-zero to keep the window.
    virtual void Form_Unload(int& /*cancel*/) {}

private:
    template <class T> friend class FormInstance;
    std::function<void()> dropInstance_;
    std::string name_;
    std::string caption_;
    int width_ = 4800;
    int height_ = 3600;
    Color backColor_ = 0xF0F0F0;
    std::string picture_;
    bool borderless_ = false;
    bool center_ = false;
    bool fixed_ = true;
    bool loaded_ = false;
    bool visible_ = false;
    std::vector<Control*> controls_;
    std::vector<Control*> zorder_;
};

// Keeps unloaded forms alive until no handler of theirs can still be running.
void RetireForm(std::unique_ptr<Form> form);
void CollectRetiredForms();

// The one global instance of a window class.
template <class T> class FormInstance {
public:
    // Creates and loads the window on first touch.
    static T& Get() {
        if (!instance()) {
            instance() = std::make_unique<T>();
            T* form = instance().get();
            form->dropInstance_ = [] {
                if (instance()) {
                    RetireForm(std::move(instance()));
                }
            };
            form->Load();
        }
        return *instance();
    }
    static bool Exists() { return static_cast<bool>(instance()); }
    // Drops the instance without running its unload handler (between tests).
    static void Reset() {
        if (instance()) {
            instance()->dropInstance_ = nullptr;
            instance().reset();
        }
    }

private:
    static std::unique_ptr<T>& instance() {
        static std::unique_ptr<T> p;
        return p;
    }
};

} // namespace platform
