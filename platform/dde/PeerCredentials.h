#pragma once
// Who is at the other end of a local socket (SO_PEERCRED). Only the same user may take part
// in a link conversation.
#include <optional>
#include <sys/types.h>

namespace platform::dde {

// The user id of the peer of a connected Unix domain socket; nullopt when it cannot be told.
std::optional<uid_t> PeerUid(int fd);
// True only when the peer's user id is known and equals uid.
bool PeerHasUid(int fd, uid_t uid);
// True only when the peer runs as this process's effective user.
bool PeerIsThisUser(int fd);

} // namespace platform::dde
