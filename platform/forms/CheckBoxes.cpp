/*
 * Stores new values for check boxes and option buttons; an unchanged value does nothing, otherwise
 * Changed runs, then Click fires (for an option button only when it becomes set).
 */
#include "platform/forms/CheckBoxes.h"

#include "platform/forms/PropertyFailures.h"

#include <utility>

namespace platform {

CheckBox::CheckBox(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::CheckBox, std::move(name), index) {}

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

void CheckBox::UserClick() {
    // A disabled box ignores clicks; a click gives 1 only from 0, so a value of 2 also becomes 0.
    if (Enabled()) {
        SetValue(value_ == 0 ? 1 : 0);
    }
}

OptionButton::OptionButton(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::OptionButton, std::move(name), index) {}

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

} // namespace platform
