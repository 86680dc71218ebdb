/*
 * Checks the peer-credential helpers on a socketpair and on a pipe. Either end of a socketpair
 * reports this process's effective uid as its peer, and a check against any other uid fails. A
 * pipe end or the fd -1 gives no uid and is refused.
 */
#include "platform/dde/PeerCredentials.h"

#include "platform/UniqueFd.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace platform::dde;

namespace {
// Two connected sockets, closed with the pair.
struct Pair {
    Pair() {
        int fds[2] = {-1, -1};
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        ends[0].Reset(fds[0]);
        ends[1].Reset(fds[1]);
    }
    platform::UniqueFd ends[2];
};
} // namespace

TEST(DdePeerCredentials, sameUserPeer_isAccepted) {
    Pair pair;
    ASSERT_EQ(PeerUid(pair.ends[0].Get()), ::geteuid());
    EXPECT_TRUE(PeerIsThisUser(pair.ends[0].Get()));
    EXPECT_TRUE(PeerHasUid(pair.ends[1].Get(), ::geteuid()));
}

TEST(DdePeerCredentials, peerOfAnotherUid_isRefused) {
    Pair pair;
    EXPECT_FALSE(PeerHasUid(pair.ends[0].Get(), ::geteuid() + 1));
    // 65534 is used unless it is this process's own euid, in which case 0 is used, so the uid
    // tested always differs from geteuid().
    EXPECT_FALSE(PeerHasUid(pair.ends[0].Get(), 65534 == ::geteuid() ? 0 : 65534));
}

TEST(DdePeerCredentials, notASocket_isRefused) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    const platform::UniqueFd readEnd(p[0]);
    const platform::UniqueFd writeEnd(p[1]);
    EXPECT_EQ(PeerUid(readEnd.Get()), std::nullopt);
    EXPECT_FALSE(PeerIsThisUser(readEnd.Get()));
    EXPECT_FALSE(PeerIsThisUser(-1));
}
