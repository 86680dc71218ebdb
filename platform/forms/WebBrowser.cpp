/*
 * Navigate records each address as current location and in history, then reports the control
 * changed.
 */
#include "platform/forms/WebBrowser.h"

#include <utility>

namespace platform {

WebBrowser::WebBrowser(Form& owner, std::string name, int index)
    : Control(owner, ControlKind::WebBrowser, std::move(name), index) {}

void WebBrowser::Navigate(const std::string& url) {
    location_ = url;
    history_.push_back(url);
    Changed();
}

} // namespace platform
