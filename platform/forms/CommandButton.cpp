/*
 * Defines the push button's constructor, which registers it with its owning form under the
 * CommandButton kind.
 */
#include "platform/forms/CommandButton.h"

#include <utility>

namespace platform {

CommandButton::CommandButton(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::CommandButton, std::move(name), index) {}

} // namespace platform
