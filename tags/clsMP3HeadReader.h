#pragma once
// Reads the header of the first MPEG audio frame of an MP3 file (after an ID3v2 tag at its
// start) and reports what it says, with an estimate of the play length in seconds.
//
// The first byte FF after the tag is taken as the start of the frame header; no other test
// of the synchronisation bits is made. A read that stops early (no file, no FF, a failure)
// changes nothing.
#include <cstdint>
#include <string>

namespace tags {

class clsMP3HeadReader {
public:
    // "MPEG-1" or "MPEG-2".
    void SetMPEG(const std::string& strMPEG) { mpeg_ = strMPEG; }
    const std::string& MPEG() const { return mpeg_; }
    // 1, 2 or 3; 0 for the reserved layer value.
    void SetLayer(std::uint8_t bytLayer) { layer_ = bytLayer; }
    std::uint8_t Layer() const { return layer_; }
    // The frames carry a CRC (protection bit 0).
    void SetIsProtected(bool bolIsProtected) { isProtected_ = bolIsProtected; }
    bool IsProtected() const { return isProtected_; }
    // Bit rate in kbit/s; 0 for the free and the forbidden index. Kept in 16 bits.
    void SetBitrate(std::int32_t intBitrate);
    std::int32_t bitrate() const { return bitrate_; }
    // Sampling frequency in Hz; 0 for the reserved value.
    void SetFrequency(std::int32_t lngFrequency) { frequency_ = lngFrequency; }
    std::int32_t Frequency() const { return frequency_; }
    void SetIsPrivate(bool bolIsPrivate) { isPrivate_ = bolIsPrivate; }
    bool IsPrivate() const { return isPrivate_; }
    // "Stereo", "Joint Stereo", "Dual Channel" or "Mono".
    void SetMode(const std::string& strMode) { mode_ = strMode; }
    const std::string& Mode() const { return mode_; }
    void SetIsCopyright(bool bolIsCopyright) { isCopyright_ = bolIsCopyright; }
    bool IsCopyright() const { return isCopyright_; }
    // Play length in whole seconds.
    void SetLength(std::int32_t lngLength) { length_ = lngLength; }
    std::int32_t length() const { return length_; }

    // Reads the first frame header of the file and sets the properties.
    void ReadMP3Header(const std::string& strFileName);

    // Sets the properties from a 4-byte frame header; audioBytes is the file's length less
    // the ID3v2 tag's extent.
    void DecodeHeader(std::uint32_t header, std::int64_t audioBytes);

private:
    static bool FileExists(const std::string& path);
    static std::int64_t GetID3v2TagSize(const std::string& path);

    std::string mpeg_;
    std::uint8_t layer_ = 0;
    bool isProtected_ = false;
    std::int16_t bitrate_ = 0;
    std::int32_t frequency_ = 0;
    bool isPrivate_ = false;
    std::string mode_;
    bool isCopyright_ = false;
    std::int32_t length_ = 0;
};

} // namespace tags
