#pragma once
// A browser control. Nothing is read back: headless it records the addresses it was sent
// to; the front end loads them.
#include "platform/forms/Control.h"

#include <string>
#include <vector>

namespace platform {

class WebBrowser : public Control {
public:
    WebBrowser(Form& owner, std::string name, int index = -1);
    void Navigate(const std::string& url);
    const std::string& LocationURL() const { return location_; }
    const std::vector<std::string>& History() const { return history_; }

private:
    std::string location_;
    std::vector<std::string> history_;
};

} // namespace platform
