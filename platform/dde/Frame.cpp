/*
 * Turns messages into length-prefixed frames and decodes them again from a byte stream.
 * EncodeFrame checks the item and payload bounds before writing anything. FrameReader keeps
 * received bytes in buffer_, with start_ marking the first unconsumed byte. Next hands out one
 * message per call until a bad header sets malformed_ for good.
 */
#include "platform/dde/Frame.h"

#include "platform/Failure.h"

namespace platform::dde {
namespace {

// This is the payload's fixed part: one type byte plus the 4-byte item length, so the smallest
// valid payload is 5 bytes.
constexpr std::size_t kTypeAndItemLength = 5;

void PutU32(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>((v >> 24) & 0xFF));
    out.push_back(static_cast<char>((v >> 16) & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
    out.push_back(static_cast<char>(v & 0xFF));
}

std::uint32_t GetU32(const char* p) {
    const auto b = [p](int i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(p[i]));
    };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

bool KnownType(char c) {
    switch (static_cast<MessageType>(c)) {
    case MessageType::Advise:
    case MessageType::Poke:
    case MessageType::Data:
    case MessageType::Ack:
    case MessageType::Nack:
        return true;
    }
    return false;
}

// Only pokes and data carry a text.
bool CarriesText(MessageType t) {
    return t == MessageType::Poke || t == MessageType::Data;
}

} // namespace

std::string EncodeFrame(const Message& message) {
    if (message.item.size() > kMaxItemBytes) {
        Fail(FailureKind::LinkNotOpen, "the link item name is too long");
    }
    // For example, item "x" with text "hi" gives a payload of 5 + 1 + 2 = 8 bytes, and a 12-byte
    // frame with the header.
    const std::size_t payload = kTypeAndItemLength + message.item.size() + message.text.size();
    if (payload > kMaxPayloadBytes) {
        Fail(FailureKind::LinkMessageLost, "the text is too long for the link");
    }
    std::string out;
    out.reserve(kHeaderBytes + payload);
    PutU32(out, static_cast<std::uint32_t>(payload));
    out.push_back(static_cast<char>(message.type));
    PutU32(out, static_cast<std::uint32_t>(message.item.size()));
    out += message.item;
    out += message.text;
    return out;
}

void FrameReader::Append(const char* data, std::size_t size) {
    // Consumed bytes are dropped only once they make up at least half the buffer, so the cost of
    // erasing is spread over many appends instead of paid on each one.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(data, size);
}

FrameReader::Result FrameReader::Next(Message& out) {
    if (malformed_) {
        return Result::Malformed;
    }
    if (Buffered() < kHeaderBytes) {
        return Result::NeedMore;
    }
    const char* p = buffer_.data() + start_;
    const std::size_t payload = GetU32(p);
    if (payload < kTypeAndItemLength || payload > kMaxPayloadBytes) {
        malformed_ = true;
        return Result::Malformed;
    }
    // The payload is already known to be within kMaxPayloadBytes, so a partly received frame just
    // waits here and never yields a message.
    if (Buffered() < kHeaderBytes + payload) {
        return Result::NeedMore;
    }
    const char* body = p + kHeaderBytes;
    const std::size_t itemLength = GetU32(body + 1);
    const std::size_t room = payload - kTypeAndItemLength;
    if (!KnownType(body[0]) || itemLength > kMaxItemBytes || itemLength > room) {
        malformed_ = true;
        return Result::Malformed;
    }
    const auto type = static_cast<MessageType>(body[0]);
    // For types without text, the item must fill the rest of the payload exactly.
    if (!CarriesText(type) && itemLength != room) {
        malformed_ = true;
        return Result::Malformed;
    }
    out.type = type;
    out.item.assign(body + kTypeAndItemLength, itemLength);
    out.text.assign(body + kTypeAndItemLength + itemLength, room - itemLength);
    start_ += kHeaderBytes + payload;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return Result::Message;
}

} // namespace platform::dde
