// Fuzzes the link channel's frame reader: each input is a byte stream (its last four bytes
// choose how it is cut and how often it repeats), fed to one reader whole and to another in
// pieces of random sizes with the messages taken after every piece. Whatever the bytes:
//   - both readers give the same messages and end in the same state;
//   - each message taken is exactly the next frame of the stream, as the writer makes it;
//   - a stream is called malformed exactly when its next frame breaks the frame layout, and
//     stays malformed whatever follows;
//   - a reader waiting for more holds less than one largest frame.
#include "platform/Failure.h"
#include "platform/dde/Frame.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::dde::FrameReader;
using platform::dde::kHeaderBytes;
using platform::dde::kMaxItemBytes;
using platform::dde::kMaxPayloadBytes;
using platform::dde::Message;
using Result = FrameReader::Result;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

std::uint32_t BigEndian32(std::string_view bytes) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return v;
}

// What the next frame at the start of rest is, read straight from the layout: a 4-byte
// length (5 up to the largest payload), then a known type, a 4-byte item length (at most
// 255 and within the payload), the item, and a text only for pokes and data.
Result Expected(std::string_view rest) {
    if (rest.size() < kHeaderBytes) {
        return Result::NeedMore;
    }
    const std::uint32_t payload = BigEndian32(rest);
    if (payload < 5 || payload > kMaxPayloadBytes) {
        return Result::Malformed;
    }
    if (rest.size() < kHeaderBytes + payload) {
        return Result::NeedMore;
    }
    const char type = rest[kHeaderBytes];
    const std::uint32_t item = BigEndian32(rest.substr(kHeaderBytes + 1));
    const bool carriesText = type == 'P' || type == 'D';
    const bool known = carriesText || type == 'A' || type == 'K' || type == 'N';
    if (!known || item > kMaxItemBytes || item > payload - 5 ||
        (!carriesText && item != payload - 5)) {
        return Result::Malformed;
    }
    return Result::Message;
}

// Piece sizes: mostly a few bytes, now and then up to a few thousand, sometimes none.
class PieceSizes {
public:
    explicit PieceSizes(std::uint32_t seed) : state_(seed | 1u) {}
    std::size_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        const std::uint32_t r = state_ >> 4;
        return (state_ & 7u) == 0 ? r % 4097u : r % 17u;
    }

private:
    std::uint32_t state_;
};

struct Outcome {
    std::vector<Message> messages;
    Result last = Result::NeedMore;
    std::size_t buffered = 0;
};

// Takes every message the reader has; once malformed, it must stay so.
void Drain(FrameReader& reader, Outcome& outcome) {
    Message m;
    Result r;
    while ((r = reader.Next(m)) == Result::Message) {
        Require(outcome.last != Result::Malformed);
        outcome.messages.push_back(m);
    }
    Require(outcome.last != Result::Malformed || r == Result::Malformed);
    outcome.last = r;
    if (r == Result::NeedMore) {
        Require(reader.Buffered() < kHeaderBytes + kMaxPayloadBytes);
    }
    outcome.buffered = reader.Buffered();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const auto seed = provider.ConsumeIntegral<std::uint32_t>();
    const std::string once = provider.ConsumeRemainingBytesAsString();
    // Long streams show how the reader's buffer behaves past its first frames.
    const std::size_t copies = 1 + (seed >> 26);
    std::string stream;
    for (std::size_t i = 0; i < copies; ++i) {
        stream += once;
    }

    Outcome whole;
    {
        FrameReader reader;
        reader.Append(stream);
        Drain(reader, whole);
    }

    // The messages are the stream's frames, one after the other.
    std::size_t consumed = 0;
    for (const auto& m : whole.messages) {
        std::string frame;
        try {
            frame = platform::dde::EncodeFrame(m);
        } catch (const platform::Failure&) {
            std::abort(); // a message taken from a stream is always one that can be sent
        }
        Require(std::string_view(stream).substr(consumed, frame.size()) == frame);
        consumed += frame.size();
    }
    const std::string_view rest = std::string_view(stream).substr(consumed);
    Require(Expected(rest) == whole.last);
    if (whole.last == Result::NeedMore) {
        Require(whole.buffered == rest.size());
    }

    Outcome pieces;
    {
        FrameReader reader;
        PieceSizes sizes(seed);
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t n = std::min(sizes.Next(), stream.size() - at);
            reader.Append(stream.data() + at, n);
            at += n;
            Drain(reader, pieces);
        }
        Drain(reader, pieces);
    }
    Require(pieces.messages == whole.messages);
    Require(pieces.last == whole.last);
    if (whole.last == Result::NeedMore) {
        Require(pieces.buffered == whole.buffered);
    }
    return 0;
}
