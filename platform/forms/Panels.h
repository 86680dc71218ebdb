#pragma once
// Containers of other controls: picture boxes and frames.
#include "platform/forms/Control.h"

#include <string>

namespace platform {

class PictureBox : public Control {
public:
    PictureBox(Form& owner, std::string name, int index = -1);
};

class Frame : public Control {
public:
    Frame(Form& owner, std::string name, int index = -1);
};

} // namespace platform
