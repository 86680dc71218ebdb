// The song file as the tag form holds it open: its first bytes and its last 128 read once,
// every read within the length the file had when opened.
#include "ID3V230Fixtures.h"
#include "support/FormsTest.h"

#include "tags/SongFile.h"

#include <fstream>

using namespace id3fixtures;
using tags::SongFile;
using testsupport::WriteBytes;

namespace {

class SongFileTest : public testsupport::FormsTest {};

// Bytes whose value tells their offset apart over a long stretch.
std::string Numbered(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return s;
}

TEST_F(SongFileTest, headAndTail_whatIsHeldInMemory) {
    const auto kHead = static_cast<std::size_t>(SongFile::kHeadBytes);
    const auto kMax = static_cast<std::size_t>(SongFile::kMaxHeadBytes);
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t head; // bytes held from the start
    };
    const std::vector<Case> cases = {
        {"empty file", "", 0},
        {"shorter than a block", "abc", 3},
        {"no tag: the first bytes", Audio(kHead + 5000), kHead},
        {"a tag longer than the first read: the whole tag",
         Tag(Numbered(kHead + 4000)) + Audio(kHead), kHead + 4000 + 10},
        {"a tag longer than the limit: up to the limit", Tag(Numbered(kMax + 10)) + Audio(100),
         kMax},
        {"a tag claiming more than the file holds: the whole file",
         Header(static_cast<std::uint32_t>(3 * kHead)) + Numbered(kHead + 20), kHead + 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = temp / "song.mp3";
        WriteBytes(path, c.bytes);
        SongFile song(path.string());
        EXPECT_EQ(song.Length(), static_cast<std::int64_t>(c.bytes.size()));
        EXPECT_TRUE(song.Head() == c.bytes.substr(0, c.head));
        const auto tail = std::min<std::size_t>(c.bytes.size(), 128);
        EXPECT_TRUE(song.Tail() == c.bytes.substr(c.bytes.size() - tail));
        // Any range, inside the held bytes, across their end or beyond them.
        for (const std::size_t at : {std::size_t{0}, c.head / 2, c.head, c.bytes.size() / 2}) {
            std::string read(kHead, '\0');
            read.resize(song.ReadAt(static_cast<std::int64_t>(at), read.data(), read.size()));
            EXPECT_TRUE(read == c.bytes.substr(std::min(at, c.bytes.size()), kHead)) << at;
        }
    }
}

TEST_F(SongFileTest, fileGrowsOrIsReplacedAfterOpening_readsStayWithinTheFileAsOpened) {
    const auto path = temp / "song.mp3";
    const auto before = Audio(300);
    WriteBytes(path, before);
    SongFile song(path.string());
    {
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out << std::string(500, 'x');
    }
    EXPECT_EQ(song.Length(), 300);
    EXPECT_TRUE(song.Tail() == before.substr(300 - 128));
    std::string read(1000, '\0');
    EXPECT_EQ(song.ReadAt(0, read.data(), read.size()), 300u);
    EXPECT_EQ(song.ReadAt(300, read.data(), read.size()), 0u);
    EXPECT_EQ(song.ReadAt(-1, read.data(), read.size()), 0u);
    // Another file renamed over the name: the open file is still the one read.
    WriteBytes(temp / "other", "other");
    std::filesystem::rename(temp / "other", path);
    read.assign(300, '\0');
    EXPECT_EQ(song.ReadAt(0, read.data(), read.size()), 300u);
    EXPECT_TRUE(read == before);
}

} // namespace
