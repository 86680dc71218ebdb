// Writes a 3 KB lyric into the ID3v2.3 tag of a 5 MB and a 50 MB MP3 (which also ends in an
// ID3v1.1 block) and prints the time as a ratio to a plain synced copy of the same file made
// in the same run, and the peak memory of the process, which must stay below 12 MiB whatever
// the file's size. --smoke runs the 5 MB case only.
#include "platform/UniqueFd.h"
#include "tags/FileRewrite.h"
#include "tags/clsID3V111Writer.h"
#include "tags/clsID3V230Writer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::int64_t kMiB = 1024 * 1024;
constexpr double kPeakLimitMiB = 12.0;
constexpr int kRepeats = 3;

double PeakMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

void WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const auto n = ::write(fd, data, size);
        if (n <= 0) {
            std::perror("write");
            std::exit(2);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// An MP3 of about totalBytes: an ID3v2.3 tag with a title, MPEG-like audio in blocks, and an
// ID3v1.1 block at the end. Built block by block, so the bench itself stays small.
void MakeSong(const std::filesystem::path& path, std::int64_t totalBytes) {
    const platform::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (!fd) {
        std::perror("open");
        std::exit(2);
    }
    // Header: "ID3", 3.0, flags 0, size 15 (synchsafe); TIT2 of size 5: encoding 0, "Song".
    const std::string tag("ID3\x03\x00\x00\x00\x00\x00\x0F"
                          "TIT2\x00\x00\x00\x05\x00\x00\x00Song",
                          25);
    WriteAll(fd.Get(), tag.data(), tag.size());
    std::vector<char> block(static_cast<std::size_t>(2 * kMiB));
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<char>((i * 131 + 7) & 0xFF);
    }
    auto left = totalBytes - static_cast<std::int64_t>(tag.size()) - 128;
    while (left > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, 2 * kMiB));
        WriteAll(fd.Get(), block.data(), n);
        left -= static_cast<std::int64_t>(n);
    }
    tags::clsID3V111Writer v1;
    v1.SetSongTitle("Song");
    v1.SetArtist("Artist");
    v1.SetTrack(3);
    v1.SetGenre(17);
    const auto v1Block = v1.BuildBlock();
    WriteAll(fd.Get(), v1Block.data(), v1Block.size());
}

// A plain copy in blocks of the rewrite's size, synced like the rewrite's copy.
void PlainCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
    const platform::UniqueFd in(::open(from.c_str(), O_RDONLY));
    const platform::UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (!in || !out) {
        std::perror("open");
        std::exit(2);
    }
    std::vector<char> buffer(static_cast<std::size_t>(tags::kRewriteBlockSize));
    for (;;) {
        const auto n = ::read(in.Get(), buffer.data(), buffer.size());
        if (n < 0) {
            std::perror("read");
            std::exit(2);
        }
        if (n == 0) {
            break;
        }
        WriteAll(out.Get(), buffer.data(), static_cast<std::size_t>(n));
    }
    ::fsync(out.Get());
}

std::string Lyric() {
    std::string lyric;
    for (int i = 1; lyric.size() < 3000; ++i) {
        lyric += "Line " + std::to_string(i) + " of the song, la la la la\r\n";
    }
    return lyric;
}

template <typename F> double MedianMs(F&& run) {
    std::vector<double> times;
    for (int i = 0; i < kRepeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    std::string pattern = (std::filesystem::temp_directory_path() / "bench-tag-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::filesystem::path folder(pattern);
    const auto lyric = Lyric();
    std::vector<std::int64_t> sizes = {5 * kMiB};
    if (!smoke) {
        sizes.push_back(50 * kMiB);
    }

    std::printf("%-8s %12s %14s %7s %20s %7s\n", "file", "copy ms", "ID3v2.3 ms", "ratio",
                "ID3v2.3+ID3v1.1 ms", "ratio");
    bool ok = true;
    for (const auto size : sizes) {
        const auto song = folder / "song.mp3";
        MakeSong(song, size);
        const double copyMs = MedianMs([&] { PlainCopy(song, folder / "copy.mp3"); });
        std::filesystem::remove(folder / "copy.mp3");
        const double tagMs = MedianMs([&] {
            tags::clsID3V230Writer writer;
            writer.SetSongTitle("Song");
            writer.SetArtist("Artist");
            writer.SetLyrics(lyric);
            writer.WriteID3V230Tag(song.string());
        });
        // What the tag form does per song: the ID3v2.3 tag with the lyric, then the ID3v1.1
        // block written back.
        const double bothMs = MedianMs([&] {
            tags::clsID3V230Writer writer;
            writer.SetSongTitle("Song");
            writer.SetLyrics(lyric);
            writer.WriteID3V230Tag(song.string());
            tags::clsID3V111Writer v1;
            v1.SetSongTitle("Song");
            v1.SetGenre(17);
            v1.WriteID3V111Tag(song.string());
        });
        if (std::filesystem::file_size(song) < static_cast<std::uintmax_t>(size)) {
            std::fprintf(stderr, "the song lost bytes\n");
            ok = false;
        }
        std::printf("%4lld MB %12.1f %14.1f %7.2f %20.1f %7.2f\n",
                    static_cast<long long>(size / kMiB), copyMs, tagMs, tagMs / copyMs, bothMs,
                    bothMs / copyMs);
        std::filesystem::remove(song);
    }
    const double peak = PeakMiB();
    std::printf("peak memory %.1f MiB (limit %.0f MiB)\n", peak, kPeakLimitMiB);
    if (peak >= kPeakLimitMiB) {
        std::printf("peak memory over the limit\n");
        ok = false;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok ? 0 : 1;
}
