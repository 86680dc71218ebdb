/*
 * Tests the DDE framing: EncodeFrame turns a Message into a length-prefixed frame, and FrameReader
 * collects appended bytes and hands out whole messages through Next. The reader must give the same
 * messages wherever the chunks split, answer NeedMore for a partial frame, and stay Malformed once
 * a bad frame is seen. EncodeFrame refuses messages over the size bounds.
 */
#include "DdeTestSupport.h"

#include "platform/Failure.h"

#include <gtest/gtest.h>

using ddetest::RawFrame;
using ddetest::U32;
using platform::dde::EncodeFrame;
using platform::dde::FrameReader;
using platform::dde::kMaxPayloadBytes;
using platform::dde::Message;
using platform::dde::MessageType;

TEST(DdeFrame, encode_poke_layoutIsLengthTypeItemText) {
    // The length counts the payload after itself: 1 type byte, 4 item-length bytes, 8 item bytes
    // and 4 text bytes make 17, written as 5 + 8 + 4.
    const std::string expected = U32(5 + 8 + 4) // payload: type, item length, item, text
                                 + "P"          // poke
                                 + U32(8)       // item length
                                 + "lyricUrl"   // item
                                 + "kill";      // text
    EXPECT_EQ(EncodeFrame({MessageType::Poke, "lyricUrl", "kill"}), expected);
}

TEST(DdeFrame, reader_framesSplitAnywhere_giveTheMessagesInOrder) {
    const std::vector<Message> sent = {
        {MessageType::Advise, "lyricUrl", ""},
        {MessageType::Data, "lyricUrl", "k3x -find"},
        {MessageType::Data, "lyricUrl", ""},
        {MessageType::Poke, "LYRICURL", std::string("a\0b\r\n\xE9", 6)},
        {MessageType::Ack, "lyricUrl", ""},
        {MessageType::Nack, "", ""},
    };
    std::string stream;
    for (const auto& m : sent) {
        stream += EncodeFrame(m);
    }
    // Chunks of 1, 3, 7 and the whole stream split frames inside headers and bodies alike; after
    // each run nothing may be left buffered.
    for (const std::size_t chunk :
         {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
        FrameReader reader;
        std::vector<Message> got;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            reader.Append(stream.substr(at, chunk));
            Message m;
            // Next is drained after every Append, since one chunk may complete several frames.
            while (reader.Next(m) == FrameReader::Result::Message) {
                got.push_back(m);
            }
        }
        EXPECT_EQ(got, sent) << "chunk " << chunk;
        EXPECT_EQ(reader.Buffered(), 0u);
    }
}

TEST(DdeFrame, reader_partialFrame_needsMore) {
    const std::string frame = EncodeFrame({MessageType::Data, "lyricUrl", "k3x"});
    FrameReader reader;
    reader.Append(frame.substr(0, frame.size() - 1));
    Message m;
    EXPECT_EQ(reader.Next(m), FrameReader::Result::NeedMore);
    reader.Append(frame.substr(frame.size() - 1));
    ASSERT_EQ(reader.Next(m), FrameReader::Result::Message);
    EXPECT_EQ(m.text, "k3x");
}

struct MalformedCase {
    const char* name;
    std::string bytes;
};

class DdeFrameMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(DdeFrameMalformed, reader_malformedFrame_isMalformedForGood) {
    FrameReader reader;
    reader.Append(GetParam().bytes);
    Message m;
    EXPECT_EQ(reader.Next(m), FrameReader::Result::Malformed);
    // What follows is never read as a message.
    reader.Append(EncodeFrame({MessageType::Ack, "x", ""}));
    EXPECT_EQ(reader.Next(m), FrameReader::Result::Malformed);
}

// The cases cover lengths over the bound or under the minimum, an unknown type byte, an item
// longer than the payload or over 255 bytes, and an Advise carrying text.
INSTANTIATE_TEST_SUITE_P(
    Cases, DdeFrameMalformed,
    ::testing::Values(
        // A length past the bound is refused from the header alone (nothing is allocated).
        MalformedCase{"lengthAllOnes", "\xFF\xFF\xFF\xFF"},
        MalformedCase{"lengthOneOverBound", U32(kMaxPayloadBytes + 1)},
        // Shorter than type and item length.
        MalformedCase{"lengthBelowMinimum", U32(4) + "D" + std::string(3, '\0')},
        MalformedCase{"unknownType", RawFrame(5, 'Z', 0, "")},
        MalformedCase{"itemPastPayload", RawFrame(5 + 2, 'D', 3, "ab")},
        MalformedCase{"itemOverBound", RawFrame(5 + 256, 'D', 256, std::string(256, 'i'))},
        MalformedCase{"adviseWithText", RawFrame(5 + 1 + 1, 'A', 1, "it")}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(DdeFrame, encode_overBound_throwsFailure) {
    EXPECT_THROW(EncodeFrame({MessageType::Data, "i", std::string(kMaxPayloadBytes, 'x')}),
                 platform::Failure);
    // A 256-byte item is refused even with no text, matching the itemOverBound case on the reading
    // side.
    EXPECT_THROW(EncodeFrame({MessageType::Advise, std::string(256, 'i'), ""}), platform::Failure);
    // With a one-byte item, 1 type byte, 4 length bytes and 1 item byte leave kMaxPayloadBytes - 6
    // for text, which fits exactly; the full bound as text does not.
    EXPECT_NO_THROW(EncodeFrame({MessageType::Data, "i", std::string(kMaxPayloadBytes - 6, 'x')}));
}
