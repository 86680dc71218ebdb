#pragma once
// Where a browser control sends a clicked link it does not show itself (an orvane: link):
// the desktop's handler of that scheme, unless a test puts its own in.
#include <functional>
#include <string>

namespace gui {

void OpenExternalLink(const std::string& address);
// An empty function restores the desktop's handler.
void SetExternalLinkOpener(std::function<void(const std::string&)> opener);

} // namespace gui
