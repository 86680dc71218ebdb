#include "platform/dde/LinkChannel.h"

#include "platform/dde/DestinationLinks.h"
#include "platform/dde/LinkLifetime.h"

namespace platform::dde {

void InstallLinkChannel() {
    // Never destroyed: text boxes of static forms disconnect from it while the process exits.
    static auto* links = new DestinationLinks;
    lifetime::WatchProcessEnd();
    SetTextLinkBackend(links);
}

} // namespace platform::dde
