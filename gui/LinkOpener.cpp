/*
 * Routes external links through one stored opener function, and falls back to the shell while that
 * function is empty.
 */
#include "gui/LinkOpener.h"

#include "platform/shell/Shell.h"

#include <utility>

namespace gui {
namespace {
std::function<void(const std::string&)>& Opener() {
    static std::function<void(const std::string&)> opener;
    return opener;
}
} // namespace

void OpenExternalLink(const std::string& address) {
    // The function is empty after SetExternalLinkOpener is given an empty one, so clearing it
    // brings the shell back.
    if (Opener()) {
        Opener()(address);
    } else {
        platform::ShellOpen(address);
    }
}

void SetExternalLinkOpener(std::function<void(const std::string&)> opener) {
    Opener() = std::move(opener);
}

} // namespace gui
