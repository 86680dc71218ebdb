#pragma once
// Deletes every pair of blanks, pairs taken from the left without overlap: two blanks
// vanish, three leave one.
#include "platform/text/CodePage.h"
#include "platform/text/Strings.h"

#include <string>

namespace mainwindow {

inline std::string DeleteBlankPairs(const std::string& s) {
    return platform::text::Replace(s, "  ", "");
}

} // namespace mainwindow
