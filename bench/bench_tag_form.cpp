// One hand-over to the tag form, as the MP3 batch makes it per song: a 3 KB lyric into an MP3
// of 5 MiB and of 50 MiB that carries an ID3v2.3 tag (text frames, a 300-byte comment, a
// picture, too little padding for the lyric) and an ID3v1.1 block. Prints its time as a ratio
// to two baselines made in the same run on the same file system: a synced plain copy of the
// file, and a crash-safe replacement of it (the copy, synced, renamed over a file of the same
// size, then the folder synced), which is the least any writer that keeps the old file whole on
// a crash must do. The goal is on the replacement: at most 1.10 times it. Next to them: the two
// copies the tag writers make when called one after the other, and the peak memory of the
// process (goal: under 12 MiB whatever the file's size). --smoke runs the 5 MiB case only.
#include "bench/BenchRun.h"
#include "bench/BenchSongFile.h"
#include "platform/UniqueFd.h"
#include "platform/forms/Form.h"
#include "tags/clsID3V111Writer.h"
#include "tags/clsID3V230Writer.h"
#include "tags/frmTagger.h"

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

constexpr double kPeakGoalMiB = 12.0;
// The hand-over's time over the crash-safe replacement's.
constexpr double kReplaceRatioGoal = 1.10;
constexpr int kRepeats = 7;

std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

std::string Frame(const char* id, const std::string& data) {
    return std::string(id) + Be32(static_cast<std::uint32_t>(data.size())) + std::string(2, '\0') +
           data;
}

std::string Synchsafe(std::uint32_t v) {
    return {static_cast<char>((v >> 21) & 0x7F), static_cast<char>((v >> 14) & 0x7F),
            static_cast<char>((v >> 7) & 0x7F), static_cast<char>(v & 0x7F)};
}

// The tag another editor would leave: title, artist, album, year, track, genre, a comment of
// 300 bytes, a 64 KiB picture and 512 bytes of padding.
std::string OldTag() {
    const std::string nul(1, '\0');
    std::string frames =
        Frame("TIT2", nul + "Song") + Frame("TPE1", nul + "Artist") + Frame("TALB", nul + "Album") +
        Frame("TYER", nul + "1999") + Frame("TRCK", nul + "3/12") + Frame("TCON", nul + "(17)") +
        Frame("COMM", nul + "eng" + nul + std::string(295, 'c')) +
        Frame("APIC", nul + "image/jpeg" + nul + "\x03" + nul + std::string(64 * 1024, 'P'));
    frames += std::string(512, '\0');
    return "ID3\x03" + std::string(2, '\0') + Synchsafe(static_cast<std::uint32_t>(frames.size())) +
           frames;
}

std::string Lyric(int variant) {
    std::string lyric;
    for (int i = 1; lyric.size() < 3000; ++i) {
        lyric +=
            "Line " + std::to_string(i) + " of song " + std::to_string(variant) + ", la la la\r\n";
    }
    return lyric;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The crash-safe replacement of to by a copy of from: the synced plain copy at a name beside
// to, renamed over to, then the folder synced so that the rename lasts.
void SafeReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    const auto beside = to.parent_path() / (to.filename().string() + ".new");
    PlainCopy(from, beside);
    if (::rename(beside.c_str(), to.c_str()) != 0) {
        std::perror("rename");
        std::exit(2);
    }
    const platform::UniqueFd folder(::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY));
    if (!folder || ::fsync(folder.Get()) != 0) {
        std::perror("folder fsync");
        std::exit(2);
    }
}

template <typename F> double TimeMs(F&& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const std::filesystem::path folder = bench::MakeTempFolder("bench-form");
    if (folder.empty()) {
        return 2;
    }
    std::vector<std::int64_t> sizes = {5 * kMiB};
    if (!smoke) {
        sizes.push_back(50 * kMiB);
    }

    std::printf("goal: hand-over at most %.2f times the crash-safe replacement "
                "(copy, fsync, rename, folder fsync)\n",
                kReplaceRatioGoal);
    std::printf("%-8s %9s %11s %13s %8s %11s %14s %8s\n", "file", "copy ms", "replace ms",
                "hand-over ms", "/copy", "/replace", "two copies ms", "/copy");
    bool ok = true;
    for (const auto size : sizes) {
        const auto song = folder / "song.mp3";
        MakeSong(song, size, OldTag());
        // The file the replacement takes the place of: of the song's size, as the hand-over's is.
        PlainCopy(song, folder / "replaced.mp3");
        auto& form = tags::TaggerWindow();
        // The four runs take turns, so that a change in the machine's load meets them alike.
        std::vector<double> copy;
        std::vector<double> replace;
        std::vector<double> handOver;
        std::vector<double> twoCopies;
        for (int i = 0; i < kRepeats; ++i) {
            copy.push_back(TimeMs([&] { PlainCopy(song, folder / "copy.mp3"); }));
            replace.push_back(TimeMs([&] { SafeReplace(song, folder / "replaced.mp3"); }));
            handOver.push_back(TimeMs([&] {
                form.syncLyrics.SetText(Lyric(i));
                form.loadit.SetText(song.string());
            }));
            if (!form.LyricNotStoredReason().empty()) {
                break;
            }
            // The tag writers one after the other, each copying the whole file, on a copy.
            twoCopies.push_back(TimeMs([&] {
                tags::clsID3V230Writer writer;
                writer.SetSongTitle("Song");
                writer.SetLyrics(Lyric(i));
                writer.WriteID3V230Tag((folder / "copy.mp3").string());
                tags::clsID3V111Writer v1;
                v1.SetSongTitle("Song");
                v1.SetGenre(17);
                v1.WriteID3V111Tag((folder / "copy.mp3").string());
            }));
        }
        std::filesystem::remove(folder / "copy.mp3");
        std::filesystem::remove(folder / "replaced.mp3");
        if (!form.LyricNotStoredReason().empty() ||
            std::filesystem::file_size(song) < static_cast<std::uintmax_t>(size)) {
            std::fprintf(stderr, "the hand-over stored no lyric or lost bytes\n");
            ok = false;
        }
        const double copyMs = Median(copy);
        const double replaceMs = Median(replace);
        const double handOverMs = Median(handOver);
        const double twoCopiesMs = twoCopies.empty() ? 0 : Median(twoCopies);
        std::printf("%4lld MiB %9.1f %11.1f %13.1f %8.2f %11.2f %14.1f %8.2f\n",
                    static_cast<long long>(size / kMiB), copyMs, replaceMs, handOverMs,
                    handOverMs / copyMs, handOverMs / replaceMs, twoCopiesMs, twoCopiesMs / copyMs);
        if (handOverMs / replaceMs > kReplaceRatioGoal) {
            std::printf("hand-over above %.2f times the crash-safe replacement\n",
                        kReplaceRatioGoal);
        }
        std::filesystem::remove(song);
    }
    platform::FormInstance<tags::frmTagger>::Reset();
    const double peak = bench::PeakMiB();
    std::printf("peak memory %.1f MiB (goal under %.0f MiB)\n", peak, kPeakGoalMiB);
    if (peak >= kPeakGoalMiB) {
        std::printf("peak memory over the goal\n");
        ok = false;
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return ok ? 0 : 1;
}
