// Writes a 3 KB lyric into the ID3v2.3 tag of a 5 MB and a 50 MB MP3 (which also ends in an
// ID3v1.1 block) and prints the time as a ratio to a plain synced copy of the same file made
// in the same run, and the peak memory of the process, which must stay below 12 MiB whatever
// the file's size. --smoke runs the 5 MB case only.
#include "bench/BenchRun.h"
#include "bench/BenchSongFile.h"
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

using bench::kMiB;
using bench::MakeSong;
using bench::PlainCopy;

// Header: "ID3", 3.0, flags 0, size 15 (synchsafe); TIT2 of size 5: encoding 0, "Song".
const std::string kTitleTag("ID3\x03\x00\x00\x00\x00\x00\x0F"
                            "TIT2\x00\x00\x00\x05\x00\x00\x00Song",
                            25);

constexpr double kPeakLimitMiB = 12.0;
constexpr int kRepeats = 3;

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
    const std::filesystem::path folder = bench::MakeTempFolder("bench-tag");
    if (folder.empty()) {
        return 2;
    }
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
        MakeSong(song, size, kTitleTag);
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
    const double peak = bench::PeakMiB();
    std::printf("peak memory %.1f MiB (limit %.0f MiB)\n", peak, kPeakLimitMiB);
    if (peak >= kPeakLimitMiB) {
        std::printf("peak memory over the limit\n");
        ok = false;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok ? 0 : 1;
}
