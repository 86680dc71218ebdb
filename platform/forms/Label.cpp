/*
 * A label whose own state is its alignment, reporting Changed only when the value differs.
 */
#include "platform/forms/Label.h"

#include <utility>

namespace platform {

Label::Label(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::Label, std::move(name), index) {}

void Label::SetAlignment(LabelAlignment alignment) {
    if (alignment_ != alignment) {
        alignment_ = alignment;
        Changed();
    }
}

} // namespace platform
