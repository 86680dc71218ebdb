// Parses a generated iTunesDB of 50,000 songs (5,000 with --smoke) end to end and prints the
// time per song, the whole time against one plain sequential read of the same file, and the
// peak memory against the file's size.
//
// Goals: the parse within 3 times the plain read; peak memory below twice the file's size.
#include "bench/BenchRun.h"
#include "ipoddb/ChunkBuilders.h"
#include "ipoddb/clsITunesDB.h"
#include "platform/App.h"
#include "platform/UniqueFd.h"
#include "platform/config/Config.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/EventLoop.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace ipoddb::chunks;
using Clock = std::chrono::steady_clock;

constexpr std::int32_t kVersion = 0x19; // a recent database: 244-byte song headers
constexpr int kRuns = 5;

// Writes the database as it is built, song by song, so that generating it takes no memory
// of its size; the lengths of the containers are put in at the end.
class DbWriter {
public:
    explicit DbWriter(const std::filesystem::path& path)
        : out_(path, std::ios::binary | std::ios::trunc) {}
    std::int64_t Position() { return static_cast<std::int64_t>(out_.tellp()); }
    void Put(const std::string& bytes) {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Sets the Long at a position written before.
    void Patch(std::int64_t at, std::int64_t value) {
        const auto here = out_.tellp();
        out_.seekp(at);
        Put(LongToByteString(static_cast<std::int32_t>(value)));
        out_.seekp(here);
    }
    void Close() {
        out_.close();
        if (!out_) {
            std::fprintf(stderr, "cannot write the database\n");
            std::exit(1);
        }
    }

private:
    std::ofstream out_;
};

// A header of the given tag and length with its header length set.
std::string Header(const char* tag, std::int32_t length) {
    std::string b(static_cast<std::size_t>(length), '\0');
    b.replace(0, 4, tag);
    b.replace(4, 4, LongToByteString(length));
    return b;
}

std::string Padded(std::int32_t n, int width) {
    std::string s = std::to_string(n);
    return std::string(static_cast<std::size_t>(std::max(0, width - static_cast<int>(s.size()))),
                       '0') +
           s;
}

void WriteDatabase(const std::filesystem::path& path, std::int32_t songs) {
    DbWriter w(path);
    std::string mhbd = Header("mhbd", 244);
    mhbd.replace(12, 4, LongToByteString(1));
    mhbd.replace(16, 4, LongToByteString(kVersion));
    mhbd.replace(20, 4, LongToByteString(2)); // two sections
    w.Put(mhbd);

    // The song list.
    const std::int64_t songSection = w.Position();
    std::string mhsd = Header("mhsd", 96);
    mhsd.replace(12, 4, LongToByteString(1));
    w.Put(mhsd);
    std::string mhlt = Header("mhlt", 92);
    mhlt.replace(8, 4, LongToByteString(songs));
    w.Put(mhlt);
    static const char* const kGenres[] = {"Rock", "Pop", "Jazz", "Classical", "Hip-Hop"};
    for (std::int32_t i = 0; i < songs; ++i) {
        const std::string mhods =
            BuildMHOD("Song title number " + std::to_string(i), 0, 1) +
            BuildMHOD(":iPod_Control:Music:F" + Padded(i % 50, 2) + ":S" + Padded(i, 7) + ".mp3", 0,
                      2) +
            BuildMHOD("Album " + std::to_string(i / 12), 0, 3) +
            BuildMHOD("Artist " + std::to_string(i / 40), 0, 4) + BuildMHOD(kGenres[i % 5], 0, 5) +
            BuildMHOD("MPEG audio file", 0, 6);
        std::string mhit = BuildMHIT(kVersion, 6, static_cast<std::int32_t>(mhods.size()), i + 1,
                                     3000000 + i * 37, 180 + i % 240, i % 20 + 1, 192);
        mhit[31] = static_cast<char>((i % 6) * 20); // rating
        w.Put(mhit);
        w.Put(mhods);
    }
    w.Patch(songSection + 8, w.Position() - songSection);

    // The playlists: the master with every song, and five of 1,000 songs each.
    const std::int64_t playlistSection = w.Position();
    w.Put(BuildMHSD(0));
    w.Put(BuildMHLP(6));
    const auto playlist = [&](const std::string& title, std::int32_t first, std::int32_t count,
                              bool master) {
        const std::int64_t at = w.Position();
        w.Put(BuildMHYP({.mhodCount = 1, .itemCount = count, .masterFlag = master ? 1 : 0}));
        w.Put(BuildMHOD(title, 0, 1));
        for (std::int32_t k = 0; k < count; ++k) {
            w.Put(BuildMHIP((first + k * 7) % songs + 1));
            w.Put(BuildMHOD("", k + 1, 100));
        }
        w.Patch(at + 8, w.Position() - at);
    };
    playlist("iPod", 0, songs, true);
    for (std::int32_t p = 0; p < 5; ++p) {
        playlist("Playlist " + std::to_string(p), p * 1000, std::min(1000, songs), false);
    }
    w.Patch(playlistSection + 8, w.Position() - playlistSection);
    w.Patch(8, w.Position());
    w.Close();
}

// One sequential read of the whole file, as cat to /dev/null does.
std::int64_t PlainRead(const std::filesystem::path& path) {
    const platform::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        std::perror("open");
        std::exit(1);
    }
    std::vector<char> buffer(128 * 1024);
    std::int64_t total = 0;
    for (;;) {
        const auto n = ::read(fd.Get(), buffer.data(), buffer.size());
        if (n <= 0) {
            break;
        }
        total += n;
    }
    return total;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const std::int32_t songs = smoke ? 5000 : 50000;

    platform::Loop(); // made before the settings window, so it is gone after it
    const std::filesystem::path folder = bench::MakeTempFolder("bench_itunesdb");
    if (folder.empty()) {
        return 1;
    }
    const auto itunes = folder / "ipod" / "iPod_Control" / "iTunes";
    std::filesystem::create_directories(itunes);
    platform::SetProgramFolder(folder);
    platform::Config::Instance().Set("Drives", "c:=" + (folder / "ipod").string());
    platform::ScriptedDialogs dialogs;
    platform::SetDialogs(&dialogs);
    platform::SetEndHandler([] { throw platform::ProgramEnded{}; });

    const auto path = itunes / "iTunesDB";
    WriteDatabase(path, songs);
    const auto fileSize = static_cast<std::int64_t>(std::filesystem::file_size(path));
    PlainRead(path); // warm the cache so both measures read from memory

    // The two measures take turns, so that both meet the same state of the machine; the
    // best run of each counts.
    const long rssBefore = bench::PeakRssKiB();
    double plainBest = 1e9;
    double parseBest = 1e9;
    std::size_t listed = 0;
    for (int r = 0; r < kRuns; ++r) {
        auto t0 = Clock::now();
        if (PlainRead(path) != fileSize) {
            std::fprintf(stderr, "short read\n");
            return 1;
        }
        plainBest = std::min(plainBest, Seconds(Clock::now() - t0));

        t0 = Clock::now();
        ipoddb::clsITunesDB db;
        db.ParseDBFile();
        listed = db.GetPlaylist(0)->songs.size();
        parseBest = std::min(parseBest, Seconds(Clock::now() - t0));
    }
    const long rssPeak = bench::PeakRssKiB();

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (listed != static_cast<std::size_t>(songs) || dialogs.Count() != 0) {
        std::fprintf(stderr, "the database did not read right (%zu songs, %zu boxes)\n", listed,
                     dialogs.Count());
        return 1;
    }

    const double ratio = parseBest / plainBest;
    const double memoryRatio =
        static_cast<double>(rssPeak) * 1024.0 / static_cast<double>(fileSize);
    std::printf("bench_itunesdb: %d songs, file %.1f MB (best of %d runs)\n", songs,
                static_cast<double>(fileSize) / 1048576.0, kRuns);
    std::printf("  parse            %8.2f ms  (%.0f ns per song)\n", parseBest * 1e3,
                parseBest * 1e9 / songs);
    std::printf("  plain read       %8.2f ms\n", plainBest * 1e3);
    // The goals are set for the 50,000-song database; a smoke run only shows the figures.
    const auto verdict = [smoke](bool met) {
        return smoke ? "judged on the full run" : met ? "met" : "NOT met";
    };
    std::printf("  parse/read       %8.2f   goal <= 3: %s\n", ratio, verdict(ratio <= 3.0));
    std::printf(
        "  peak memory      %8.1f MB (%.1f MB before parsing), %.2f x the file   goal < 2: %s\n",
        static_cast<double>(rssPeak) / 1024.0, static_cast<double>(rssBefore) / 1024.0, memoryRatio,
        verdict(memoryRatio < 2.0));
    return 0;
}
