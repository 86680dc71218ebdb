#pragma once
// Message boxes and input boxes as real Qt dialogs. Each runs a nested event loop, so the
// program's timers keep ticking while it is open.
#include "platform/forms/Dialogs.h"

namespace gui {

class QtDialogs : public platform::Dialogs {
public:
    platform::MsgResult MessageBox(const platform::MessageBoxRequest& request) override;
    std::string InputBox(const platform::InputBoxRequest& request) override;
};

} // namespace gui
