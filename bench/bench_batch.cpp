// A batch of 15 songs (3 with --smoke) to Notes against the stand-in lyrics service on
// 127.0.0.1: the whole batch from the click on the sync picture to its end, against the same
// 30 requests (15 searches, 15 lyrics) sent alone. Their difference is the program's own
// time: searches read back, queues kept, folders made, texts converted, notes written.
//
// Goal: the program's own time under 150 ms for 15 songs.
#include "bench/BenchRun.h"
#include "mainwindow/LyricsReplies.h"
#include "mainwindow/LyricsService.h"
#include "mainwindow/SongQuery.h"
#include "mainwindow/TempFileReadBack.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/App.h"
#include "platform/config/Config.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/EventLoop.h"
#include "platform/forms/Form.h"
#include "platform/fs/FileReplacement.h"
#include "platform/fs/FileSystem.h"
#include "platform/http/Http.h"
#include "platform/shell/Shell.h"
#include "settings/settings.h"
#include "support/StandIn.h"
#include "tools/demoipod/ITunesDBWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 5;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Fifteen different songs the stand-in knows: each of its five songs under its whole title,
// its first word and its last word.
std::vector<demoipod::DbSong> Songs(int count) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> known = {
        {"John Newton", {"Amazing Grace", "Amazing", "Grace"}},
        {"Traditional", {"Swing Low, Sweet Chariot", "Swing", "Chariot"}},
        {"Traditional", {"Frankie and Johnny", "Frankie", "Johnny"}},
        {"Robert Burns", {"Auld Lang Syne", "Auld", "Syne"}},
        {"Traditional", {"Shenandoah", "Shenan", "doah"}},
    };
    std::vector<demoipod::DbSong> songs;
    for (std::size_t variant = 0; variant < 3; ++variant) {
        for (const auto& [artist, titles] : known) {
            if (static_cast<int>(songs.size()) == count) {
                return songs;
            }
            demoipod::DbSong s;
            s.id = static_cast<std::int32_t>(songs.size()) + 1;
            s.artist = artist;
            s.title = titles[variant];
            s.location = ":iPod_Control:Music:F00:S" + std::to_string(s.id) + ".mp3";
            songs.push_back(std::move(s));
        }
    }
    return songs;
}

// The requests of one batch sent alone: every search, then the lyrics of its first hit.
double ServiceAlone(const std::vector<demoipod::DbSong>& songs) {
    const auto t0 = Clock::now();
    for (const auto& s : songs) {
        const auto reply = platform::http::FetchUrlText(
            mainwindow::SearchRequestForQuery(mainwindow::SongQuery(s.artist, s.title)));
        const auto hits = mainwindow::ParseSearchReply(reply);
        if (!hits.empty()) {
            platform::http::FetchUrlText(mainwindow::LyricsRequest(hits.front().hid));
        }
    }
    return Ms(Clock::now() - t0);
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int count = smoke ? 3 : 15;

    const std::filesystem::path folder = bench::MakeTempFolder("bench_batch");
    if (folder.empty()) {
        return 1;
    }
    const auto ipod = folder / "ipod";
    std::filesystem::create_directories(ipod / "iPod_Control" / "iTunes");
    std::filesystem::create_directories(ipod / "Notes");
    const auto songs = Songs(count);
    platform::fs::ReplaceFileContent(ipod / "iPod_Control" / "iTunes" / "iTunesDB",
                                     demoipod::ITunesDBBytes(songs));

    platform::Loop(); // made before the forms, so it is gone after them
    platform::SetProgramFolder(folder);
    platform::SetInstanceLockFolder(folder / "locks");
    platform::Config::Instance().Set("Drives", "c:=" + ipod.string());
    platform::ScriptedDialogs dialogs;
    platform::SetDialogs(&dialogs);
    platform::SetEndHandler([] { throw platform::ProgramEnded{}; });

    double batchBest = 1e9;
    double serviceBest = 1e9;
    int notes = 0;
    {
        testsupport::StandIn site;
        site.Configure();
        settings::SettingsWindow().saveLyricsTo.SetText("Notes");
        auto& m = mainwindow::MainWindow();
        dialogs.Then(platform::MsgResult::Yes);
        m.songsPic_Click();
        ServiceAlone(songs); // the service's first answers warm it up
        for (int round = 0; round < kRounds; ++round) {
            serviceBest = std::min(serviceBest, ServiceAlone(songs));
            for (int row = 0; row < m.ipodSongs.Count(); ++row) {
                m.ipodSongs.UserToggleCheck(row);
            }
            const auto t0 = Clock::now();
            m.iPodMiniBoxSyncList_Click();
            batchBest = std::min(batchBest, Ms(Clock::now() - t0));
        }
        for (const auto& e : std::filesystem::recursive_directory_iterator(ipod / "Notes")) {
            notes += e.is_regular_file() ? 1 : 0;
        }
        platform::FormInstance<mainwindow::orvaneFrm>::Reset();
        platform::FormInstance<settings::settings>::Reset();
    }
    platform::SetDialogs(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);

    // Each of the five songs has one note, whatever title variant found it.
    if (notes != std::min(count, 5)) {
        std::fprintf(stderr, "the batch wrote %d notes\n", notes);
        return 1;
    }
    const double own = batchBest - serviceBest;
    std::printf("bench_batch: %d songs to Notes, stand-in service on 127.0.0.1 (best of %d)\n",
                count, kRounds);
    std::printf("  whole batch         %8.1f ms\n", batchBest);
    std::printf("  requests alone      %8.1f ms  (%d searches, %d lyrics)\n", serviceBest, count,
                count);
    std::printf("  program's own time  %8.1f ms  goal < 150 ms: %s\n", own,
                smoke         ? "judged on the full run"
                : own < 150.0 ? "met"
                              : "NOT met");
    return 0;
}
