#pragma once
// Check boxes and option buttons.
#include "platform/forms/Control.h"

#include <string>

namespace platform {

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

} // namespace platform
