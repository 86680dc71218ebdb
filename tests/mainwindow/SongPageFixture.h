#pragma once
// The iPod folder of IPodFoldersTest with a music database of chosen songs, and the main
// window's song page listed from it.
#include "IPodFoldersFixture.h"

#include "mainwindow/orvaneFrm.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "settings/settings.h"
#include "tags/clsID3V230Reader.h"
#include "tools/demoipod/ITunesDBWriter.h"
#include "tools/demoipod/Mp3File.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class SongPageTest : public IPodFoldersTest {
public:
    // A song whose file is <name>.mp3 in F00.
    static demoipod::DbSong Song(const std::string& artist, const std::string& title,
                                 const std::string& name) {
        static std::int32_t id = 1000;
        demoipod::DbSong s;
        s.id = ++id;
        s.artist = artist;
        s.title = title;
        s.location = ":iPod_Control:Music:F00:" + name + ".mp3";
        return s;
    }
    // A silent MP3 file with an ID3v2.3 tag and no lyric at file (its folder made too).
    static void TaggedMp3(const std::filesystem::path& file) {
        std::filesystem::create_directories(file.parent_path());
        demoipod::WriteTaggedMp3(file, 3, {"Tag title", "Tag artist", "Album", "1999", "Folk", 4});
    }
    // The lyric the tag of the file at file holds ("" for none).
    static std::string StoredLyric(const std::filesystem::path& file) {
        tags::clsID3V230Reader reader;
        reader.ReadID3V230Tag(file.string());
        return reader.lyrics();
    }
    // The location the song list stores for Song(..., name).
    static std::string Location(const std::string& name) {
        return "\\iPod_Control\\Music\\F00\\" + name + ".mp3";
    }

protected:
    void TearDown() override {
        platform::FormInstance<mainwindow::orvaneFrm>::Reset();
        IPodFoldersTest::TearDown();
    }

    void WriteDatabase(const std::vector<demoipod::DbSong>& songs) {
        WriteBytes(ipod / "iPod_Control" / "iTunes" / "iTunesDB", demoipod::ITunesDBBytes(songs));
    }

    // Lists the iPod's songs on an empty page: "Get Songs Off iPod" answered Yes.
    mainwindow::orvaneFrm& ListSongs(const std::vector<demoipod::DbSong>& songs) {
        WriteDatabase(songs);
        auto& m = mainwindow::MainWindow();
        dialogs.Then(platform::MsgResult::Yes);
        m.songsPic_Click();
        return m;
    }

    // Songs "Artist k" / "Song k" in files S<k>.mp3, k from 1 to n.
    static std::vector<demoipod::DbSong> NumberedSongs(int n) {
        std::vector<demoipod::DbSong> songs;
        for (int k = 1; k <= n; ++k) {
            songs.push_back(Song("Artist " + std::to_string(k), "Song " + std::to_string(k),
                                 "S" + std::to_string(k)));
        }
        return songs;
    }

    static std::vector<std::string> Items(const platform::ItemList& list) { return list.Items(); }

    std::vector<std::string> Titles() const {
        std::vector<std::string> t;
        for (const auto& b : dialogs.Shown()) {
            t.push_back(b.title);
        }
        return t;
    }
};

} // namespace testsupport
