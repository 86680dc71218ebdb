#include "tags/clsMP3HeadReader.h"

#include "platform/fs/FileSystem.h"
#include "tags/ID3V230TagLayout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

namespace tags {
namespace {

// The bytes after the tag are searched for FF in reads of this size.
constexpr std::size_t kScanChunk = 65536;

// Bit k of the header, counted from 1 at the most significant bit of its first byte.
std::uint32_t Bits(std::uint32_t header, int first, int count) {
    const int shift = 32 - (first + count - 1);
    return (header >> shift) & ((1u << count) - 1u);
}

using RateRow = std::array<std::int16_t, 16>;
// kbit/s by bit rate index, MPEG-1 (ISO 11172-3), Layers I, II, III.
constexpr std::array<RateRow, 3> kMpeg1Rates = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
}};
// kbit/s by bit rate index, MPEG-2 at the lower sampling frequencies (ISO 13818-3), Layer I,
// then Layers II and III.
constexpr RateRow kMpeg2Layer1Rates = {0,   32,  48,  56,  64,  80,  96,  112,
                                       128, 144, 160, 176, 192, 224, 256, 0};
constexpr RateRow kMpeg2Layer23Rates = {0,  8,  16, 24,  32,  40,  48,  56,
                                        64, 80, 96, 112, 128, 144, 160, 0};

constexpr std::array<std::int32_t, 4> kMpeg1Frequencies = {44100, 48000, 32000, 0};
constexpr std::array<std::int32_t, 4> kMpeg2Frequencies = {22050, 24000, 16000, 0};
constexpr std::array<const char*, 4> kModes = {"Stereo", "Joint Stereo", "Dual Channel", "Mono"};

// numerator / denominator rounded to the nearest whole number, a half to the even one.
std::int64_t RoundHalfEven(std::int64_t numerator, std::int64_t denominator) {
    const auto quotient = numerator / denominator;
    const auto twice = 2 * (numerator % denominator);
    if (twice > denominator || (twice == denominator && quotient % 2 != 0)) {
        return quotient + 1;
    }
    return quotient;
}

} // namespace

void clsMP3HeadReader::SetBitrate(std::int32_t intBitrate) {
    bitrate_ = static_cast<std::int16_t>(
        std::clamp<std::int32_t>(intBitrate, std::numeric_limits<std::int16_t>::min(),
                                 std::numeric_limits<std::int16_t>::max()));
}

bool clsMP3HeadReader::FileExists(const std::string& path) {
    return platform::fs::FileExists(path);
}

std::int64_t clsMP3HeadReader::GetID3v2TagSize(const std::string& path) {
    try {
        platform::fs::File file(path, platform::fs::File::Mode::Read);
        std::string first(ID3V230TagLayout::kHeaderLength, '\0');
        first.resize(file.Read(first.data(), first.size()));
        file.Close();
        // A header cut short by the end of the file counts as no tag.
        return ID3V230TagLayout::TagExtent(first).value_or(0);
    } catch (const std::exception&) {
        return 0;
    }
}

void clsMP3HeadReader::ReadMP3Header(const std::string& strFileName) {
    if (!FileExists(strFileName)) {
        return;
    }
    const auto tagExtent = GetID3v2TagSize(strFileName);
    try {
        platform::fs::File file(strFileName, platform::fs::File::Mode::Read);
        const auto fileLength = file.Length();
        if (tagExtent >= fileLength) {
            return;
        }
        // The first FF after the tag starts the header. The search ends at the length the
        // file had when it was opened, even if it grows meanwhile.
        file.Seek(tagExtent);
        std::vector<unsigned char> chunk(kScanChunk);
        std::int64_t position = tagExtent;
        std::int64_t found = -1;
        while (found < 0 && position < fileLength) {
            const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(
                fileLength - position, static_cast<std::int64_t>(chunk.size())));
            const auto got = file.Read(chunk.data(), wanted);
            if (got == 0) {
                break;
            }
            const auto* hit =
                static_cast<const unsigned char*>(std::memchr(chunk.data(), 0xFF, got));
            if (hit != nullptr) {
                found = position + (hit - chunk.data());
            }
            position += static_cast<std::int64_t>(got);
        }
        if (found < 0) {
            return;
        }
        // A header cut short by the end of the file counts as a failed read.
        std::array<unsigned char, 4> bytes{};
        file.ReadAt(found, bytes.data(), bytes.size());
        file.Close();
        const std::uint32_t header = (std::uint32_t{bytes[0]} << 24) |
                                     (std::uint32_t{bytes[1]} << 16) |
                                     (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
        DecodeHeader(header, fileLength - tagExtent);
    } catch (const std::exception&) {
        // The properties stay as they were.
    }
}

void clsMP3HeadReader::DecodeHeader(std::uint32_t header, std::int64_t audioBytes) {
    const auto layerBits = Bits(header, 14, 2);
    layer_ = static_cast<std::uint8_t>(layerBits == 0 ? 0 : 4 - layerBits);

    const bool mpeg1 = Bits(header, 13, 1) == 1;
    const auto frequencyIndex = Bits(header, 21, 2);
    mpeg_ = mpeg1 ? "MPEG-1" : "MPEG-2";
    frequency_ = (mpeg1 ? kMpeg1Frequencies : kMpeg2Frequencies)[frequencyIndex];

    const auto rateIndex = Bits(header, 17, 4);
    if (layer_ != 0) {
        const RateRow& row = mpeg1         ? kMpeg1Rates[layer_ - 1u]
                             : layer_ == 1 ? kMpeg2Layer1Rates
                                           : kMpeg2Layer23Rates;
        bitrate_ = row[rateIndex];
    } else if (rateIndex == 0 || rateIndex == 15) {
        bitrate_ = 0;
    } else if (rateIndex == 1 && mpeg1) {
        bitrate_ = 32; // the one rate all three MPEG-1 layers share
    }                  // any other index of the reserved layer leaves the rate as it was

    isProtected_ = Bits(header, 16, 1) == 0;
    isPrivate_ = Bits(header, 24, 1) == 1;
    mode_ = kModes[Bits(header, 25, 2)];
    isCopyright_ = Bits(header, 29, 1) == 1;

    if (bitrate_ <= 0) {
        length_ = 0;
        return;
    }
    const auto seconds =
        RoundHalfEven(std::max<std::int64_t>(audioBytes, 0), std::int64_t{bitrate_} * 125);
    length_ = static_cast<std::int32_t>(
        std::min<std::int64_t>(seconds, std::numeric_limits<std::int32_t>::max()));
}

} // namespace tags
