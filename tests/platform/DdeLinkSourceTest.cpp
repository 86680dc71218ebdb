// Peers that connect to a source and then say nothing.
#include "DdeTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>

using namespace ddetest;
using platform::Loop;
using platform::dde::LinkSource;

namespace {

// True when the source closed the connection (without sending anything).
bool ClosedByPeer(int fd) {
    char c = 0;
    return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
}

} // namespace

using DdeLinkSourceTest = DdeTest;

TEST_F(DdeLinkSourceTest, manyIdlePeers_destinationStillLinksAtOnceAndIdlersAreDropped) {
    RelayForm relay;
    relay.lyricUrl.SetText("k3x -find");
    LinkSource source(relay, "Quarnel", "orvaneLinkfrm");
    // More silent peers than the source holds conversations, each taken in before the next.
    std::vector<platform::UniqueFd> idle;
    for (std::size_t i = 0; i < LinkSource::kMaxConversations + 16; ++i) {
        auto fd = RawConnect(source.SocketPath());
        ASSERT_GE(fd.Get(), 0);
        idle.push_back(std::move(fd));
        Loop().Advance(1);
    }
    EXPECT_LE(source.LinkCount(), LinkSource::kMaxWaiting);

    MainForm main;
    main.lyricLink.SetLinkMode(1);
    EXPECT_EQ(main.lyricLink.Text(), "k3x -find");

    // Every silent peer is let go soon; the destination that asked stays linked.
    EXPECT_TRUE(Pump([&] { return source.LinkCount() == 1; }));
    std::size_t closed = 0;
    for (const auto& fd : idle) {
        closed += ClosedByPeer(fd.Get()) ? 1u : 0u;
    }
    EXPECT_EQ(closed, idle.size());
    idle.clear();
    relay.lyricUrl.SetText("still linked");
    EXPECT_TRUE(Pump([&] { return main.lyricLink.Text() == "still linked"; }));
}

TEST_F(DdeLinkSourceTest, peerSendingHalfARequest_isDroppedLikeASilentOne) {
    RelayForm relay;
    LinkSource source(relay, "Quarnel", "orvaneLinkfrm");
    const auto fd = RawConnect(source.SocketPath());
    ASSERT_GE(fd.Get(), 0);
    RawSend(fd.Get(), U32(13) + "A"); // a frame header that promises more than ever comes
    Loop().Advance(1);
    EXPECT_EQ(source.LinkCount(), 1u);
    EXPECT_TRUE(Pump([&] { return source.LinkCount() == 0; }));
    EXPECT_TRUE(ClosedByPeer(fd.Get()));
}
