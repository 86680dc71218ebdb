#pragma once
// A push button.
#include "platform/forms/Control.h"

#include <string>

namespace platform {

class CommandButton : public Control {
public:
    CommandButton(Form& owner, std::string name, int index = -1);
};

} // namespace platform
