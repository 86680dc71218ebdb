#include "platform/dde/LinkLifetime.h"

#include "platform/App.h"
#include "platform/dde/LinkSource.h"
#include "platform/forms/EventLoop.h"

#include <algorithm>
#include <cstdlib>

namespace platform::dde::lifetime {
namespace {

// Never destroyed: sources and text boxes may be destroyed by static destructors after it.
std::vector<LinkSource*>& Live() {
    static auto* sources = new std::vector<LinkSource*>;
    return *sources;
}

bool exiting = false;

void OnExit() {
    exiting = true;
    for (LinkSource* source : Live()) {
        source->Shutdown();
    }
}

void OnEnd() {
    for (LinkSource* source : Live()) {
        source->SendLastChanges();
    }
}

} // namespace

void WatchProcessEnd() {
    static bool watching = false;
    if (watching) {
        return;
    }
    watching = true;
    // The loop is made first, so the exit handler runs before the loop's destructor.
    Loop();
    std::atexit(OnExit);
    AtEnd(OnEnd);
}

bool ProcessExiting() {
    return exiting;
}

void AddSource(LinkSource* source) {
    Live().push_back(source);
}

void RemoveSource(LinkSource* source) {
    std::erase(Live(), source);
}

const std::vector<LinkSource*>& Sources() {
    return Live();
}

LinkSource* LocalSource(const std::filesystem::path& path) {
    // The newest source of a name holds its socket.
    for (auto it = Live().rbegin(); it != Live().rend(); ++it) {
        if ((*it)->SocketPath() == path) {
            return *it;
        }
    }
    return nullptr;
}

} // namespace platform::dde::lifetime
