// Lists an iPod of 50,000 songs (5,000 with --smoke) in the main window through the Qt front
// end offscreen, as a user's first "Songs on iPod" click: from the Yes of "Get Songs Off
// iPod" until the rows are in the list and painted. Prints that time, the parse alone (a first
// parse in a fresh process of its own), their ratio, the peak memory, one refresh of the
// count line, and a scroll to the last row.
//
// Goals: the listing within 3 times the parse alone and under 1 s; the count line's refresh
// does not grow with the list.
#include "bench/BenchRun.h"
#include "gui/QtFrontEnd.h"
#include "ipoddb/clsITunesDB.h"
#include "mainwindow/orvaneFrm.h"
#include "platform/App.h"
#include "platform/config/Config.h"
#include "platform/forms/Dialogs.h"
#include "platform/fs/FileReplacement.h"
#include "platform/fs/FileSystem.h"
#include "platform/shell/Shell.h"
#include "tools/demoipod/ITunesDBWriter.h"

#include <QApplication>
#include <QByteArray>
#include <QTreeView>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void WriteDatabase(const std::filesystem::path& file, int songs) {
    std::vector<demoipod::DbSong> list;
    list.reserve(static_cast<std::size_t>(songs));
    for (int i = 0; i < songs; ++i) {
        demoipod::DbSong s;
        s.id = i + 1;
        s.title = "Song title number " + std::to_string(i);
        s.artist = "Artist " + std::to_string(i / 40);
        s.album = "Album " + std::to_string(i / 12);
        s.genre = "Rock";
        s.fileType = "MPEG audio file";
        s.location = ":iPod_Control:Music:F" + std::to_string(10 + i % 40) + ":S" +
                     std::to_string(1000000 + i) + ".mp3";
        s.seconds = 180 + i % 240;
        s.sizeBytes = 3000000 + i;
        list.push_back(std::move(s));
    }
    platform::fs::ReplaceFileContent(file, demoipod::ITunesDBBytes(list));
}

// Runs body in a child process (fresh, sharing nothing made later here) and returns what it
// wrote as a double.
double InChild(const std::function<double()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const double value = body();
        if (::write(fds[1], &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    double value = -1;
    if (::read(fds[0], &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
        value = -1;
    }
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return value;
}

} // namespace

int main(int argc, char** argv) {
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int songs = smoke ? 5000 : 50000;

    const std::filesystem::path folder = bench::MakeTempFolder("bench_songlist");
    if (folder.empty()) {
        return 1;
    }
    const auto ipod = folder / "ipod";
    std::filesystem::create_directories(ipod / "iPod_Control" / "iTunes");
    const auto db = ipod / "iPod_Control" / "iTunes" / "iTunesDB";
    // Written by a child, so that making the file leaves nothing in this process's memory.
    InChild([&] {
        WriteDatabase(db, songs);
        return 0.0;
    });
    const auto fileSize = static_cast<double>(std::filesystem::file_size(db));

    platform::SetProgramFolder(folder);
    platform::SetInstanceLockFolder(folder / "locks");
    platform::Config::Instance().Set("Drives", "c:=" + ipod.string());

    // The parse alone, as the first parse of a fresh process.
    const double parseMs = InChild([] {
        platform::ScriptedDialogs quiet;
        platform::SetDialogs(&quiet);
        const auto t0 = Clock::now();
        ipoddb::clsITunesDB parsed;
        parsed.ParseDBFile();
        const auto n = parsed.GetPlaylist(0)->songs.size();
        const double ms = Ms(Clock::now() - t0);
        return n > 0 ? ms : -1.0;
    });

    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    gui::QtFrontEnd frontEnd(argc, argv);
    platform::ScriptedDialogs dialogs;
    platform::SetDialogs(&dialogs);
    auto& m = mainwindow::MainWindow();
    m.Show(false);
    QApplication::processEvents();
    auto* list = qobject_cast<QTreeView*>(gui::WidgetOf(m.ipodSongs));
    if (list == nullptr) {
        std::fprintf(stderr, "no song list view\n");
        return 1;
    }
    const long rssBefore = bench::PeakRssKiB();

    Clock::time_point yes;
    dialogs.SetOnShow([&](const platform::MessageBoxRequest&) { yes = Clock::now(); });
    dialogs.Then(platform::MsgResult::Yes);
    m.songsPic_Click();
    QApplication::processEvents();
    list->viewport()->repaint();
    const double listingMs = Ms(Clock::now() - yes);
    const long rssPeak = bench::PeakRssKiB();
    const int rows = list->model()->rowCount();

    constexpr int kRefreshes = 1000;
    auto t0 = Clock::now();
    for (int i = 0; i < kRefreshes; ++i) {
        m.retrieveTmr_Timer();
    }
    const double refreshUs = Ms(Clock::now() - t0) * 1000.0 / kRefreshes;

    t0 = Clock::now();
    list->scrollToBottom();
    list->viewport()->repaint();
    const double scrollMs = Ms(Clock::now() - t0);

    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (rows != songs || m.ipodSongs.Count() != songs || parseMs < 0) {
        std::fprintf(stderr, "the list did not fill (%d rows of %d)\n", rows, songs);
        return 1;
    }
    const double ratio = listingMs / parseMs;
    const auto verdict = [smoke](bool met) {
        return smoke ? "judged on the full run" : met ? "met" : "NOT met";
    };
    std::printf("bench_songlist: %d songs, iTunesDB %.1f MB, first listing in a fresh process\n",
                songs, fileSize / 1048576.0);
    std::printf("  listing (Yes to rows shown) %8.1f ms   goal < 1000 ms: %s\n", listingMs,
                verdict(listingMs < 1000.0));
    std::printf("  parse alone                 %8.1f ms\n", parseMs);
    std::printf("  listing/parse               %8.2f      goal <= 3: %s\n", ratio,
                verdict(ratio <= 3.0));
    std::printf("  peak memory                 %8.1f MB (%.1f MB before the listing)\n",
                static_cast<double>(rssPeak) / 1024.0, static_cast<double>(rssBefore) / 1024.0);
    std::printf("  count line refresh          %8.2f us\n", refreshUs);
    std::printf("  scroll to the last row      %8.1f ms\n", scrollMs);
    platform::SetDialogs(nullptr);
    return 0;
}
