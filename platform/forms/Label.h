#pragma once
// A label: a caption that can be clicked.
#include "platform/forms/Control.h"

#include <string>

namespace platform {

class Label : public Control {
public:
    Label(Form& owner, std::string name, int index = -1);
};

} // namespace platform
