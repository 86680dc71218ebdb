/*
 * Reads a socket peer's user id via SO_PEERCRED and matches it against a given user or the
 * effective user.
 */
#include "platform/dde/PeerCredentials.h"

#include <sys/socket.h>
#include <unistd.h>

namespace platform::dde {

std::optional<uid_t> PeerUid(int fd) {
    ucred cred{};
    socklen_t length = sizeof cred;
    // A failed or short read means unknown, which never matches.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) {
        return std::nullopt;
    }
    return cred.uid;
}

bool PeerHasUid(int fd, uid_t uid) {
    const auto peer = PeerUid(fd);
    return peer.has_value() && *peer == uid;
}

bool PeerIsThisUser(int fd) {
    return PeerHasUid(fd, ::geteuid());
}

} // namespace platform::dde
