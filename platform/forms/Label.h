#pragma once
// A label: a caption that can be clicked.
#include "platform/forms/Control.h"

#include <string>

namespace platform {

// Where a label's caption stands across its width.
enum class LabelAlignment { Left, Right, Center };

class Label : public Control {
public:
    Label(Form& owner, std::string name, int index = -1);

    LabelAlignment Alignment() const { return alignment_; }
    void SetAlignment(LabelAlignment alignment);

private:
    LabelAlignment alignment_ = LabelAlignment::Left;
};

} // namespace platform
