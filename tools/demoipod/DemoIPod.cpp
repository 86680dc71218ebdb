/*
 * Builds the demo iPod's song records and writes their files and database to disk. DemoSongs turns
 * the fixed entry table into DbSong records with ids, track numbers, colon-separated locations and
 * lengths. MakeDemoIPod walks the same table in the same order, writes each song file and stores
 * that file's size into the record at the same index. It then writes the iTunesDB from those
 * records. Records and files are matched only by position, so both loops depend on the table
 * order.
 */
#include "tools/demoipod/DemoIPod.h"

#include "platform/fs/FileReplacement.h"
#include "platform/fs/FileSystem.h"
#include "tools/demoipod/Mp3File.h"

#include <string>

namespace demoipod {
namespace {

// At 1152 samples a frame and 44100 Hz, 77 frames are 88704 samples; the integer division in
// DemoSongs turns that into 2 seconds.
constexpr int kFramesPerSong = 77; // about two seconds of silence

struct Entry {
    const char* title;
    const char* artist;
    const char* album;
    const char* genre;
    const char* file; // below iPod_Control/Music
};

// Songs of the stand-in service, some on several albums; one song no service knows; one AAC
// song, the only one of its title, so that it is found by its title in the song list.
constexpr Entry kEntries[] = {
    {"Amazing Grace", "John Newton", "Hymns of Old", "Gospel", "F00/ORVA.mp3"},
    {"Swing Low, Sweet Chariot", "Traditional", "Spirituals", "Gospel", "F00/ORVB.mp3"},
    {"Shenandoah", "Traditional", "Saloon Piano", "Folk", "F00/ORVC.mp3"},
    {"Auld Lang Syne", "Robert Burns", "Songs of Scotland", "Folk", "F00/ORVD.mp3"},
    {"Shenandoah", "Traditional", "Sea Songs", "Folk", "F00/ORVE.mp3"},
    {"Tune Without Words", "The Demo Players", "Studio Sketches", "Instrumental", "F01/ORVF.mp3"},
    {"Amazing Grace", "John Newton", "Sunday Morning", "Gospel", "F01/ORVG.mp3"},
    {"Shenandoah", "Traditional", "River Songs", "Folk", "F01/ORVH.mp3"},
    {"Auld Lang Syne", "Robert Burns", "New Year's Eve", "Folk", "F01/ORVI.mp3"},
    {"Swing Low, Sweet Chariot", "Traditional", "Campfire Songs", "Gospel", "F01/ORVJ.mp3"},
    {"Frankie and Johnny", "Traditional", "Campfire Songs", "Folk", "F02/ORVK.m4a"},
    {"Amazing Grace", "John Newton", "Pipes and Drums", "Gospel", "F02/ORVL.mp3"},
    {"Shenandoah", "Traditional", "Campfire Songs", "Folk", "F02/ORVM.mp3"},
    {"Auld Lang Syne", "Robert Burns", "Pipes and Drums", "Folk", "F02/ORVN.mp3"},
    {"Swing Low, Sweet Chariot", "Traditional", "Sunday Morning", "Gospel", "F02/ORVO.mp3"},
    {"Shenandoah", "Traditional", "Pipes and Drums", "Folk", "F03/ORVP.mp3"},
    {"Amazing Grace", "John Newton", "Campfire Songs", "Gospel", "F03/ORVQ.mp3"},
    {"Auld Lang Syne", "Robert Burns", "Campfire Songs", "Folk", "F03/ORVR.mp3"},
    {"Auld Lang Syne", "Robert Burns", "Ballads", "Folk", "F03/ORVS.mp3"},
    {"Swing Low, Sweet Chariot", "Traditional", "Pipes and Drums", "Gospel", "F03/ORVT.mp3"},
};

// The name must be longer than four characters, so a bare ".mp3" does not count; any other ending,
// such as the .m4a entry, is treated as AAC.
bool IsMp3(const std::string& file) {
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".mp3") == 0;
}

// The start of an MPEG-4 audio file (its file type box) over silence: enough to be no MP3.
std::string AacFile() {
    // Byte 3 set to 32 makes the size field at the front give the box as 32 bytes. The type and
    // brand strings are then placed at offsets 4 and 16, and every other byte stays zero.
    std::string box(32, '\0');
    box[3] = 32;
    box.replace(4, 8, "ftypM4A ");
    box.replace(16, 8, "M4A mp42");
    // 4096 zero bytes follow the 32-byte box.
    return box + std::string(4096, '\0');
}

} // namespace

std::vector<DbSong> DemoSongs() {
    std::vector<DbSong> songs;
    // Both counters are pre-incremented, so the first entry gets id 101 and track 1, and the
    // twentieth gets id 120 and track 20.
    std::int32_t id = 100;
    std::int32_t track = 0;
    for (const auto& e : kEntries) {
        DbSong s;
        s.id = ++id;
        s.title = e.title;
        s.artist = e.artist;
        s.album = e.album;
        s.genre = e.genre;
        const std::string file = e.file;
        s.fileType = IsMp3(file) ? "MPEG audio file" : "AAC audio file";
        // "F00/ORVA.mp3" becomes ":iPod_Control:Music:F00:ORVA.mp3" once the loop below swaps each
        // slash for a colon.
        std::string location = ":iPod_Control:Music:" + file;
        for (auto& c : location) {
            c = c == '/' ? ':' : c;
        }
        s.location = location;
        s.seconds = kFramesPerSong * kSamplesPerFrame / kSampleRate;
        s.track = ++track;
        songs.push_back(std::move(s));
    }
    return songs;
}

void MakeDemoIPod(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    // create_directories makes only what is missing, so an existing Notes or Contacts folder is
    // left as it is. The Music subfolders are made per file in the loop.
    const fs::path control = root / "iPod_Control";
    fs::create_directories(control / "iTunes");
    fs::create_directories(root / "Notes");
    fs::create_directories(root / "Contacts");
    auto songs = DemoSongs();
    std::size_t i = 0;
    for (const auto& e : kEntries) {
        const fs::path file = control / "Music" / e.file;
        fs::create_directories(file.parent_path());
        // DemoSongs made one record per entry in kEntries order, so the index i picks the record
        // that belongs to this file.
        auto& song = songs[i++];
        if (IsMp3(e.file)) {
            // The track is narrowed to one byte for the tag; with twenty entries it stays within 1
            // to 20.
            WriteTaggedMp3(file, kFramesPerSong,
                           {e.title, e.artist, e.album, "1900", e.genre,
                            static_cast<std::uint8_t>(song.track)});
        } else {
            platform::fs::ReplaceFileContent(file, AacFile());
        }
        // The size is read back after writing, so it includes the tags added to the audio; this is
        // why the database is written last.
        song.sizeBytes = static_cast<std::int32_t>(fs::file_size(file));
    }
    platform::fs::ReplaceFileContent(control / "iTunes" / "iTunesDB", ITunesDBBytes(songs));
}

} // namespace demoipod
