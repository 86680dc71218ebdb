#pragma once
// Qt keys as the program's key handlers know them: Windows virtual key codes, and the shift
// state as 1 Shift, 2 Ctrl, 4 Alt.
#include <Qt>

namespace gui {

// The key code, or 0 for a key the program has no code for.
int VirtualKeyCode(int qtKey);
int ShiftState(Qt::KeyboardModifiers modifiers);

} // namespace gui
