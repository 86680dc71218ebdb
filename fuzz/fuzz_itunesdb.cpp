// Fuzzes the iTunesDB reader: each input is the iPod's database on a temporary iPod folder
// mapped as drive c:. Whatever the bytes, the reading ends as the program expects: a file
// under 250 bytes ends the program after its one message; any other file leaves playlist 0
// listable and shows at most one warning.
#include "FuzzHarness.h"

#include "ipoddb/clsITunesDB.h"
#include "platform/App.h"
#include "platform/Failure.h"
#include "platform/config/Config.h"
#include "platform/forms/EventLoop.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Harness {
    platform::ScriptedDialogs& dialogs = fuzzharness::Dialogs();
    fuzzharness::WorkFolder folder{"fuzz_itunesdb"};
    std::filesystem::path database;
    Harness() {
        // The loop must outlive the settings window that the reader loads (statics end in
        // the reverse order of their making).
        platform::Loop();
        std::filesystem::create_directories(folder / "ipod" / "iPod_Control" / "iTunes");
        database = folder / "ipod" / "iPod_Control" / "iTunes" / "iTunesDB";
        platform::SetProgramFolder(folder.Path());
        platform::Config::Instance().Set("Drives", "c:=" + (folder / "ipod").string());
        // End() must come back to the target.
        platform::SetEndHandler([] { throw platform::ProgramEnded{}; });
    }
};

Harness& TheHarness() {
    static Harness harness;
    return harness;
}

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& harness = TheHarness();
    harness.dialogs.Clear();
    fuzzharness::WriteInput(harness.database, data, size);

    ipoddb::clsITunesDB db;
    bool ended = false;
    try {
        db.ParseDBFile();
    } catch (const platform::ProgramEnded&) {
        ended = true;
    }
    if (size < 250) {
        Require(ended);
        Require(harness.dialogs.Count() == 1);
        Require(harness.dialogs.CountTitled("iPod not set up") == 1);
        return 0;
    }
    Require(!ended);

    // One warning at most, and exactly one when the database is not fit for updates.
    const std::size_t boxes = harness.dialogs.Count();
    Require(boxes == (db.IsUpdateAllowed() ? 0u : 1u));
    Require(!db.IsUpdateRequired());
    Require(db.nbrIPodSongs >= 0 && static_cast<std::size_t>(db.nbrIPodSongs) <= size);

    // What the main window reads: playlist 0 and each of its songs.
    const auto all = db.GetPlaylist(0);
    Require(all != nullptr && all->Title == "<All Songs>");
    Require(all->songs.empty() || all->songs.size() == static_cast<std::size_t>(db.nbrIPodSongs));
    for (std::size_t i = 0; i < all->songs.size(); ++i) {
        const auto song = db.GetSong(static_cast<std::int32_t>(i));
        Require(song->filename.find(':') == std::string::npos);
    }
    try {
        db.GetSong(db.nbrIPodSongs + 1);
        std::abort(); // past the table
    } catch (const platform::Failure&) {
    }
    return 0;
}
