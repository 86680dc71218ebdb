#pragma once
// Messages of the link channel and their framing on a stream socket.
//
// A frame is a 4-byte big-endian payload length followed by the payload: one type byte, a
// 4-byte big-endian item length, the item name and the rest of the payload as the text.
// Payloads are bounded (kMaxPayloadBytes); anything else is malformed and ends the
// conversation that sent it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::dde {

enum class MessageType : char {
    Advise = 'A', // destination -> source: link the item; answered by Data or Nack
    Poke = 'P',   // destination -> source: new text for the item; answered by Ack or Nack
    Data = 'D',   // source -> destination: the item's text (at link and on every change)
    Ack = 'K',    // source -> destination: the poke was taken
    Nack = 'N',   // source -> destination: no such item
};

struct Message {
    MessageType type = MessageType::Data;
    std::string item;
    std::string text;

    bool operator==(const Message&) const = default;
};

inline constexpr std::size_t kHeaderBytes = 4;
inline constexpr std::size_t kMaxPayloadBytes = 1024 * 1024;
inline constexpr std::size_t kMaxItemBytes = 255;

// The whole frame of a message. Throws platform::Failure when it would exceed the bounds.
std::string EncodeFrame(const Message& message);

// Collects bytes from a stream and hands out complete messages in order.
class FrameReader {
public:
    enum class Result { Message, NeedMore, Malformed };

    void Append(const char* data, std::size_t size);
    void Append(std::string_view bytes) { Append(bytes.data(), bytes.size()); }
    // Takes the next complete message. Once Malformed, always Malformed.
    Result Next(Message& out);
    std::size_t Buffered() const { return buffer_.size() - start_; }

private:
    std::string buffer_;
    std::size_t start_ = 0;
    bool malformed_ = false;
};

} // namespace platform::dde
