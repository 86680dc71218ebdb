#pragma once
// Song files for the demo iPod: silent MPEG-1 Layer III audio (valid frame headers over
// zero payload, which decodes to silence) with an ID3v2.3 tag and an ID3v1.1 block written
// by the program's own tag writers.
#include <cstdint>
#include <filesystem>
#include <string>

namespace demoipod {

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz: 417 bytes and 1152 samples a frame.
inline constexpr int kFrameBytes = 417;
inline constexpr int kSamplesPerFrame = 1152;
inline constexpr int kSampleRate = 44100;

// frameCount frames of silence.
std::string SilentFrames(int frameCount);

struct Mp3Tags {
    std::string title;
    std::string artist;
    std::string album;
    std::string year;
    std::string genre;
    std::uint8_t track = 0;
};

// Writes the file: the audio first, then both tags through the tag writers.
void WriteTaggedMp3(const std::filesystem::path& file, int frameCount, const Mp3Tags& tags);

} // namespace demoipod
