/*
 * Constructs picture boxes and frames as plain controls, each tagged with its own control kind.
 */
#include "platform/forms/Panels.h"

#include <utility>

namespace platform {

PictureBox::PictureBox(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::PictureBox, std::move(name), index) {}

Frame::Frame(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::Frame, std::move(name), index) {}

} // namespace platform
