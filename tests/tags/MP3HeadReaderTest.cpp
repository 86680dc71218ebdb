#include "support/FormsTest.h"

#include "tags/clsMP3HeadReader.h"

using tags::clsMP3HeadReader;
using testsupport::WriteBytes;

namespace {

// An ID3v2 tag header: "ID3", version 3.0, flags 0, then the four size bytes as they are.
std::string TagHeader(unsigned char s0, unsigned char s1, unsigned char s2, unsigned char s3) {
    return std::string("ID3\x03\x00\x00", 6) + static_cast<char>(s0) + static_cast<char>(s1) +
           static_cast<char>(s2) + static_cast<char>(s3);
}

// A common frame header: MPEG-1 Layer III, no CRC, 128 kbit/s, 44100 Hz,
// joint stereo.
const std::string kCommonHeader = "\xFF\xFB\x90\x64";

class MP3HeadReaderTest : public testsupport::FormsTest {
protected:
    std::string Put(const std::string& bytes) {
        const auto path = (temp / "song.mp3").string();
        WriteBytes(path, bytes);
        return path;
    }
    // A reader whose every property holds a value no read of these tests gives.
    static clsMP3HeadReader Marked() {
        clsMP3HeadReader r;
        r.SetMPEG("x");
        r.SetLayer(9);
        r.SetIsProtected(true);
        r.SetBitrate(7);
        r.SetFrequency(7);
        r.SetIsPrivate(true);
        r.SetMode("x");
        r.SetIsCopyright(true);
        r.SetLength(7);
        return r;
    }
    static void ExpectMarked(const clsMP3HeadReader& r) {
        EXPECT_EQ(r.MPEG(), "x");
        EXPECT_EQ(r.Layer(), 9);
        EXPECT_TRUE(r.IsProtected());
        EXPECT_EQ(r.bitrate(), 7);
        EXPECT_EQ(r.Frequency(), 7);
        EXPECT_TRUE(r.IsPrivate());
        EXPECT_EQ(r.Mode(), "x");
        EXPECT_TRUE(r.IsCopyright());
        EXPECT_EQ(r.length(), 7);
    }
    static void ExpectExample(const clsMP3HeadReader& r) {
        EXPECT_EQ(r.MPEG(), "MPEG-1");
        EXPECT_EQ(r.Layer(), 3);
        EXPECT_FALSE(r.IsProtected());
        EXPECT_EQ(r.bitrate(), 128);
        EXPECT_EQ(r.Frequency(), 44100);
        EXPECT_FALSE(r.IsPrivate());
        EXPECT_EQ(r.Mode(), "Joint Stereo");
        EXPECT_FALSE(r.IsCopyright());
        EXPECT_EQ(r.length(), 250);
    }
};

TEST_F(MP3HeadReaderTest, exampleAfterTag_gives250Seconds) {
    // Tag of 407 bytes of frames (synchsafe 00 00 03 17), so 417 bytes in all; its frames
    // hold no FF. The file is 4,000,417 bytes long.
    auto bytes = TagHeader(0x00, 0x00, 0x03, 0x17) + std::string(407, 'T') + kCommonHeader;
    bytes.resize(4'000'417, '\x11');
    auto reader = Marked();
    reader.ReadMP3Header(Put(bytes));
    ExpectExample(reader);
}

TEST_F(MP3HeadReaderTest, exampleWithoutTag_lengthFromWholeFile) {
    auto bytes = kCommonHeader;
    bytes.resize(4'000'000, '\x11');
    clsMP3HeadReader reader;
    reader.ReadMP3Header(Put(bytes));
    ExpectExample(reader);
}

TEST_F(MP3HeadReaderTest, tagEndingInFF_searchStartsAfterTag) {
    // Tag of 4 frame bytes, the last one FF; the header follows with its protection bit 0.
    const auto bytes = TagHeader(0, 0, 0, 4) + std::string("ab\x01\xFF", 4) + "\x00\x00" +
                       "\xFF\xFA\x90\x64" + std::string(100, '\0');
    clsMP3HeadReader reader;
    reader.ReadMP3Header(Put(bytes));
    EXPECT_TRUE(reader.IsProtected());
    EXPECT_EQ(reader.bitrate(), 128);
}

TEST_F(MP3HeadReaderTest, tagSizeBytesTakenWhole_bit7NotCleared) {
    // Size bytes 00 00 00 FF read as 255: the tag covers 265 bytes, the FF bytes inside it
    // included.
    const auto bytes = TagHeader(0, 0, 0, 0xFF) + std::string(255, '\xFF') + kCommonHeader +
                       std::string(996, '\0');
    clsMP3HeadReader reader;
    reader.ReadMP3Header(Put(bytes));
    EXPECT_EQ(reader.bitrate(), 128);
    EXPECT_EQ(reader.Mode(), "Joint Stereo");
}

struct UnchangedCase {
    const char* name;
    std::string bytes;
};

class MP3HeadUnchangedTest : public MP3HeadReaderTest,
                             public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(MP3HeadUnchangedTest, noUsableHeader_leavesEveryProperty) {
    auto reader = Marked();
    reader.ReadMP3Header(Put(GetParam().bytes));
    ExpectMarked(reader);
}

INSTANTIATE_TEST_SUITE_P(
    Files, MP3HeadUnchangedTest,
    ::testing::Values(UnchangedCase{"empty", ""},
                      UnchangedCase{"noFF", std::string(200'000, '\x7F')},
                      // FF only inside the tag
                      UnchangedCase{"FFOnlyInTag", TagHeader(0, 0, 0, 3) + "\xFF\xFF\xFF" + "abc"},
                      // a tag that claims more bytes than the file holds
                      UnchangedCase{"tagBeyondEnd",
                                    TagHeader(0x7F, 0x7F, 0x7F, 0x7F) + kCommonHeader},
                      // a header cut short by the end of the file
                      UnchangedCase{"headerCutShort", std::string(50, '\0') + "\xFF\xFB\x90"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MP3HeadReaderTest, missingFile_leavesEveryProperty) {
    auto reader = Marked();
    reader.ReadMP3Header((temp / "none.mp3").string());
    ExpectMarked(reader);
}

struct HeaderCase {
    const char* name;
    std::uint32_t header;
    const char* mpeg;
    int layer;
    int bitrate;
    int frequency;
    const char* mode;
    bool isProtected, isPrivate, isCopyright;
};

class MP3HeaderBitsTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(MP3HeaderBitsTest, decode_setsPropertiesFromBits) {
    const auto& c = GetParam();
    clsMP3HeadReader reader;
    reader.DecodeHeader(c.header, 1'000'000);
    EXPECT_EQ(reader.MPEG(), c.mpeg);
    EXPECT_EQ(reader.Layer(), c.layer);
    EXPECT_EQ(reader.bitrate(), c.bitrate);
    EXPECT_EQ(reader.Frequency(), c.frequency);
    EXPECT_EQ(reader.Mode(), c.mode);
    EXPECT_EQ(reader.IsProtected(), c.isProtected);
    EXPECT_EQ(reader.IsPrivate(), c.isPrivate);
    EXPECT_EQ(reader.IsCopyright(), c.isCopyright);
    if (c.bitrate == 0) {
        EXPECT_EQ(reader.length(), 0);
    }
}

// Header bytes: FF, then sync/version/layer/protection, rate/frequency/padding/private,
// mode/extension/copyright/original/emphasis.
INSTANTIATE_TEST_SUITE_P(
    Headers, MP3HeaderBitsTest,
    ::testing::Values(
        HeaderCase{"example", 0xFFFB9064, "MPEG-1", 3, 128, 44100, "Joint Stereo", false, false,
                   false},
        HeaderCase{"protected", 0xFFFA9064, "MPEG-1", 3, 128, 44100, "Joint Stereo", true, false,
                   false},
        // rate index 0 (free) and 15 (forbidden)
        HeaderCase{"rateFree", 0xFFFB0064, "MPEG-1", 3, 0, 44100, "Joint Stereo", false, false,
                   false},
        HeaderCase{"rateForbidden", 0xFFFBF064, "MPEG-1", 3, 0, 44100, "Joint Stereo", false, false,
                   false},
        // index 14 in each layer
        HeaderCase{"layer1Index14", 0xFFFFE000, "MPEG-1", 1, 448, 44100, "Stereo", false, false,
                   false},
        HeaderCase{"layer2Index14", 0xFFFDE000, "MPEG-1", 2, 384, 44100, "Stereo", false, false,
                   false},
        HeaderCase{"layer3Index14", 0xFFFBE000, "MPEG-1", 3, 320, 44100, "Stereo", false, false,
                   false},
        // frequency indices 01, 10, 11; private bit; dual channel, mono; copyright bit
        HeaderCase{"freq48000Private", 0xFFFB9580, "MPEG-1", 3, 128, 48000, "Dual Channel", false,
                   true, false},
        HeaderCase{"freq32000Copyright", 0xFFFB98C8, "MPEG-1", 3, 128, 32000, "Mono", false, false,
                   true},
        HeaderCase{"freqReserved", 0xFFFB9C00, "MPEG-1", 3, 128, 0, "Stereo", false, false, false},
        // MPEG-2 (version bit 0): lower frequencies and rates
        HeaderCase{"mpeg2Layer3", 0xFFF39064, "MPEG-2", 3, 80, 22050, "Joint Stereo", false, false,
                   false},
        HeaderCase{"mpeg2Layer1", 0xFFF7E400, "MPEG-2", 1, 256, 24000, "Stereo", false, false,
                   false},
        // reserved layer: index 1 still gives 32
        HeaderCase{"reservedLayerIndex1", 0xFFF91000, "MPEG-1", 0, 32, 44100, "Stereo", false,
                   false, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(MP3HeaderRateTest, reservedLayerOtherIndex_keepsPreviousRate) {
    clsMP3HeadReader reader;
    reader.SetBitrate(192);
    reader.DecodeHeader(0xFFF95000, 192'000 / 8 * 10); // layer 00, index 5
    EXPECT_EQ(reader.Layer(), 0);
    EXPECT_EQ(reader.bitrate(), 192);
    EXPECT_EQ(reader.length(), 10);
    reader.DecodeHeader(0xFFF9F000, 1000); // index 15
    EXPECT_EQ(reader.bitrate(), 0);
    EXPECT_EQ(reader.length(), 0);
}

struct LengthCase {
    std::uint32_t header;
    std::int64_t audioBytes;
    int length;
};

class MP3LengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(MP3LengthTest, length_roundsHalfToEven) {
    clsMP3HeadReader reader;
    reader.DecodeHeader(GetParam().header, GetParam().audioBytes);
    EXPECT_EQ(reader.length(), GetParam().length);
}

// 0xFFF31064: MPEG-2 Layer III index 1, 8 kbit/s = 1000 bytes a second.
INSTANTIATE_TEST_SUITE_P(
    Rounding, MP3LengthTest,
    ::testing::Values(LengthCase{0xFFF31064, 2500, 2}, LengthCase{0xFFF31064, 3500, 4},
                      LengthCase{0xFFF31064, 2501, 3}, LengthCase{0xFFF31064, 499, 0},
                      LengthCase{0xFFFB9064, 4'000'000, 250},
                      // 300 MiB of audio at 128 kbit/s
                      LengthCase{0xFFFB9064, 314'572'800, 19661}),
    [](const auto& testCase) { return "audioBytes" + std::to_string(testCase.param.audioBytes); });

} // namespace
