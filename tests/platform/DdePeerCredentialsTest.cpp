#include "platform/dde/PeerCredentials.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

using namespace platform::dde;

namespace {
struct Pair {
    int fds[2] = {-1, -1};
    Pair() { ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds); }
    ~Pair() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
};
} // namespace

TEST(DdePeerCredentials, sameUserPeer_isAccepted) {
    Pair pair;
    ASSERT_EQ(PeerUid(pair.fds[0]), ::geteuid());
    EXPECT_TRUE(PeerIsThisUser(pair.fds[0]));
    EXPECT_TRUE(PeerHasUid(pair.fds[1], ::geteuid()));
}

TEST(DdePeerCredentials, peerOfAnotherUid_isRefused) {
    Pair pair;
    EXPECT_FALSE(PeerHasUid(pair.fds[0], ::geteuid() + 1));
    EXPECT_FALSE(PeerHasUid(pair.fds[0], 65534 == ::geteuid() ? 0 : 65534));
}

TEST(DdePeerCredentials, notASocket_isRefused) {
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    EXPECT_EQ(PeerUid(p[0]), std::nullopt);
    EXPECT_FALSE(PeerIsThisUser(p[0]));
    ::close(p[0]);
    ::close(p[1]);
    EXPECT_FALSE(PeerIsThisUser(-1));
}
