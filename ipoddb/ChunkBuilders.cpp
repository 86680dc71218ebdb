/*
 * Builds the raw bytes of iTunesDB chunks. Each builder starts from a zero-filled buffer that
 * begins with its four-letter tag and writes fields at fixed offsets through PutLong and PutByte.
 * Lengths that add a header size to a caller's value, and the seconds scaled to milliseconds, are
 * computed in 64 bits and range-checked by the wide PutLong, which calls platform::Fail with the
 * overflow kind instead of letting the value wrap. BuildMHOD is the only builder that appends data
 * past its fixed head.
 */
#include "ipoddb/ChunkBuilders.h"

#include "platform/Failure.h"
#include "platform/text/CodePage.h"

#include <cstddef>
#include <limits>

namespace ipoddb::chunks {
namespace {

// A zeroed chunk of the given length with its tag.
std::string Chunk(std::string_view tag, std::size_t length) {
    std::string bytes(length, '\0');
    // The tag replaces the same number of zeros, so the string stays length bytes long.
    bytes.replace(0, tag.size(), tag);
    return bytes;
}

void PutLong(std::string& bytes, std::size_t at, std::int32_t value) {
    bytes.replace(at, 4, LongToByteString(value));
}

// Callers pass sums and products widened to 64 bits. Any value outside the int32 range reaches
// Fail rather than being truncated.
void PutLong(std::string& bytes, std::size_t at, std::int64_t value) {
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        platform::Fail(platform::FailureKind::Overflow);
    }
    PutLong(bytes, at, static_cast<std::int32_t>(value));
}

// Only one byte is written. The three after it stay zero from Chunk, which makes a one-byte field
// of four.
void PutByte(std::string& bytes, std::size_t at, std::int32_t value) {
    if (value < 0 || value > 255) {
        platform::Fail(platform::FailureKind::Overflow);
    }
    bytes[at] = static_cast<char>(value);
}

} // namespace

std::string LongToByteString(std::int32_t value) {
    // Converting to unsigned first keeps the shifts defined for negative values; -1 gives FF FF FF
    // FF.
    const auto v = static_cast<std::uint32_t>(value);
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
            static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
}

std::string BuildMHIT(std::int32_t dbVersion, std::int32_t mhodCount, std::int32_t mhodsLength,
                      std::int32_t songId, std::int32_t fileSize, std::int32_t seconds,
                      std::int32_t trackNbr, std::int32_t bitrate) {
    // Versions below 12 get the 156-byte header; 12 and above get 244 bytes, with the extra field
    // at 208.
    const std::int32_t length = dbVersion < 12 ? 156 : 244;
    auto bytes = Chunk("mhit", static_cast<std::size_t>(length));
    PutLong(bytes, 4, length);
    // The total length counts the mhods that follow: a 156-byte header with 300 bytes of mhods
    // stores 456.
    PutLong(bytes, 8, std::int64_t{length} + mhodsLength);
    PutByte(bytes, 12, mhodCount);
    PutLong(bytes, 16, songId);
    PutByte(bytes, 20, 1);
    PutLong(bytes, 36, fileSize);
    // For example, 3,000,000 seconds give 3,000,000,000 ms, past the int32 maximum, so this fails.
    PutLong(bytes, 40, std::int64_t{seconds} * 1000);
    PutLong(bytes, 44, trackNbr);
    PutLong(bytes, 56, bitrate);
    if (dbVersion >= 12) {
        PutLong(bytes, 208, 1);
    }
    return bytes;
}

std::string BuildMHOD(std::string_view text, std::int32_t position, std::int32_t type) {
    const std::string utf16 = platform::text::ToUtf16Le(text);
    // Type 100 stores its text from +44 and writes 0 for the text length at +28.
    const bool positionOnly = type == 100;
    const std::size_t textAt = positionOnly ? 44 : 40;
    // This bound uses 44, the larger head, so textAt + n below always fits in 32 bits.
    if (utf16.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) - 44) {
        platform::Fail(platform::FailureKind::Overflow);
    }
    const auto n = static_cast<std::int32_t>(utf16.size());
    auto bytes = Chunk("mhod", textAt);
    PutByte(bytes, 4, 24);
    // For 10 bytes of UTF-16 in an ordinary text chunk, +8 holds 50.
    PutLong(bytes, 8, static_cast<std::int32_t>(textAt) + n);
    PutByte(bytes, 12, type);
    PutLong(bytes, 24, position);
    PutLong(bytes, 28, positionOnly ? 0 : n);
    bytes += utf16;
    return bytes;
}

std::string BuildMHSD(std::int32_t contentLength) {
    auto bytes = Chunk("mhsd", 96);
    PutLong(bytes, 4, 96);
    PutLong(bytes, 8, std::int64_t{96} + contentLength);
    PutByte(bytes, 12, 2);
    return bytes;
}

std::string BuildMHLP(std::int32_t playlistCount) {
    auto bytes = Chunk("mhlp", 92);
    PutLong(bytes, 4, 92);
    // Here +8 holds the playlist count, not a length as in the other headers.
    PutLong(bytes, 8, playlistCount);
    return bytes;
}

std::string BuildMHYP(const MhypFields& fields) {
    auto bytes = Chunk("mhyp", 108);
    PutLong(bytes, 4, 108);
    // The 108 of the header is added in 64 bits, so a contentLength near the int32 maximum
    // overflows here.
    PutLong(bytes, 8, std::int64_t{108} + fields.contentLength);
    PutLong(bytes, 12, fields.mhodCount);
    PutLong(bytes, 16, fields.itemCount);
    PutLong(bytes, 20, fields.masterFlag);
    PutLong(bytes, 32, fields.valueAt32);
    return bytes;
}

std::string BuildMHIP(std::int32_t trackId) {
    auto bytes = Chunk("mhip", 76);
    PutLong(bytes, 4, 76);
    // The total length equals the header length because the item's mhod is not counted in it.
    PutLong(bytes, 8, 76);
    PutByte(bytes, 12, 1);
    PutLong(bytes, 24, trackId);
    return bytes;
}

} // namespace ipoddb::chunks
