// Peers that break the framing: the conversation ends, nothing else does.
#include "DdeTestSupport.h"

#include "platform/Failure.h"

#include <gtest/gtest.h>

using namespace ddetest;
using platform::Loop;
using platform::dde::EncodeFrame;
using platform::dde::kMaxPayloadBytes;
using platform::dde::LinkSource;
using platform::dde::MessageType;

namespace {

// Bytes a raw peer sends, named after the way they break the framing.
struct BadBytesCase {
    const char* name;
    std::string bytes;
};

std::string CaseName(const ::testing::TestParamInfo<BadBytesCase>& testCase) {
    return testCase.param.name;
}

// One virtual tick, given to ReadUntilClosed so that the in-process source is served between its
// polls.
void PumpOnce() {
    Loop().Advance(1);
}

} // namespace

class DdeMalformedToSource : public DdeTest, public ::testing::WithParamInterface<BadBytesCase> {};

// A raw peer sends bad bytes. The source must close that connection without writing anything,
// while the real link from main goes on.
TEST_P(DdeMalformedToSource, badFrame_sourceClosesThatConversationOnly) {
    RelayForm relay;
    relay.lyricUrl.SetText("k3x -find");
    LinkSource source(relay, "Quarnel", "orvaneLinkfrm");
    MainForm main;
    main.lyricLink.SetLinkMode(1);

    auto fd = RawConnect(source.SocketPath());
    ASSERT_GE(fd.Get(), 0);
    RawSend(fd.Get(), GetParam().bytes);
    const auto outcome = ReadUntilClosed(fd.Get(), kHangMs, PumpOnce);
    fd.Reset();
    EXPECT_TRUE(outcome.closed);
    EXPECT_EQ(outcome.bytes, "");
    // changes holds only the SetText made before the source started, so the bad bytes never
    // reached the box.
    EXPECT_EQ(relay.changes, std::vector<std::string>{"k3x -find"});

    // The well-behaved link goes on.
    relay.lyricUrl.SetText("still here");
    EXPECT_TRUE(Pump([&] { return main.lyricLink.Text() == "still here"; }));
    EXPECT_EQ(source.LinkCount(), 1u);
}

// With RawFrame's layout (length, type byte, 4-byte item length, item, text), a payload is at
// least 5 bytes. lengthBelowMinimum declares 2. unknownType gives a correct 5+8 for the 8-byte
// "lyricUrl" but type 'Z'. itemPastPayload claims a 100-byte item in an 8-byte payload.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdeMalformedToSource,
    ::testing::Values(
        BadBytesCase{"lengthAllOnes", "\xFF\xFF\xFF\xFF"},
        BadBytesCase{"lengthOneOverBound", U32(kMaxPayloadBytes + 1) + "P"},
        BadBytesCase{"lengthBelowMinimum", U32(2) + "P\0"},
        BadBytesCase{"unknownType", RawFrame(5 + 8, 'Z', 8, "lyricUrl")},
        BadBytesCase{"itemPastPayload", RawFrame(5 + 3, 'P', 100, "abc")},
        // Well-framed, but only a source sends these.
        BadBytesCase{"dataSentToSource", EncodeFrame({MessageType::Data, "lyricUrl", "x"})},
        BadBytesCase{"ackSentToSource", EncodeFrame({MessageType::Ack, "lyricUrl", ""})}),
    CaseName);

// A lower-case Advise from a raw peer is answered with a Data frame that echoes the item as it was
// sent, and the connection stays open.
TEST_F(DdeTest, wellFormedAdvise_fromRawPeer_isAnsweredAndKeptOpen) {
    RelayForm relay;
    relay.lyricUrl.SetText("k3x");
    LinkSource source(relay, "Quarnel", "orvaneLinkfrm");
    auto fd = RawConnect(source.SocketPath());
    RawSend(fd.Get(), EncodeFrame({MessageType::Advise, "lyricurl", ""}));
    const std::string answer = EncodeFrame({MessageType::Data, "lyricurl", "k3x"});
    // Read until the answer is in (however long the source takes), then a while longer.
    ReadOutcome outcome;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangMs);
    // Reads in 10 ms slices until the answer's full length has come, the peer closes, or the hang
    // limit passes.
    while (outcome.bytes.size() < answer.size() && !outcome.closed &&
           std::chrono::steady_clock::now() < end) {
        const auto part = ReadUntilClosed(fd.Get(), 10, PumpOnce);
        outcome.bytes += part.bytes;
        outcome.closed = part.closed;
    }
    // Another 300 ms must bring neither more bytes nor a close.
    const auto later = ReadUntilClosed(fd.Get(), 300, PumpOnce);
    fd.Reset();
    EXPECT_EQ(outcome.bytes, answer);
    EXPECT_FALSE(outcome.closed || later.closed); // kept open
    EXPECT_EQ(later.bytes, "");
}

class DdeMalformedFromSource : public DdeTest,
                               public ::testing::WithParamInterface<BadBytesCase> {};

// After a good Data frame, a bad frame from the source must end the link with exactly one
// LinkClose and keep the text already delivered.
TEST_P(DdeMalformedFromSource, badFrameAfterLink_destinationSeesLinkClose) {
    platform::dde::MakePrivateFolder(linkFolder);
    auto listener = RawListen(platform::dde::SocketPath("Quarnel", "orvaneLinkfrm"));
    ASSERT_GE(listener.Get(), 0);
    const std::string bad = GetParam().bytes;
    // A fake source: answers the link, then sends the bad bytes and waits for the end.
    std::thread fake([listener = listener.Get(), bad] {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, kHangMs) != 1) {
            return;
        }
        const platform::UniqueFd c(::accept(listener, nullptr, nullptr));
        char request[64];
        (void)::recv(c.Get(), request, sizeof request, 0);
        RawSend(c.Get(), EncodeFrame({MessageType::Data, "lyricUrl", "x"}));
        RawSend(c.Get(), bad);
        // The fake keeps its end open until the destination closes, so the close comes from the
        // destination.
        ReadUntilClosed(c.Get(), kHangMs);
    });

    MainForm main;
    main.lyricLink.SetLinkMode(1);
    EXPECT_TRUE(Pump([&] { return main.lyricLink.Text() == "x"; }));
    EXPECT_TRUE(Pump([&] { return main.lyricLink.LinkMode() == 0; }));
    EXPECT_EQ(main.closes, 1);
    EXPECT_EQ(main.received, std::vector<std::string>{"x"});
    fake.join();
}

// RawFrame(5, 'Z', 0, "") is correctly sized, with an empty item, so only its type byte is wrong.
INSTANTIATE_TEST_SUITE_P(Cases, DdeMalformedFromSource,
                         ::testing::Values(BadBytesCase{"lengthAllOnes", "\xFF\xFF\xFF\xFF"},
                                           BadBytesCase{"unknownType", RawFrame(5, 'Z', 0, "")},
                                           // Well-framed, but a source never asks.
                                           BadBytesCase{
                                               "pokeFromSource",
                                               EncodeFrame({MessageType::Poke, "lyricUrl", "y"})}),
                         CaseName);
