// Fuzzes the ID3v1.1 block reader over whole files, and writes every block it finds back
// through the writer, as the tag form does: the file keeps its length and its block.
#include "platform/forms/Dialogs.h"
#include "tags/clsID3V111Reader.h"
#include "tags/clsID3V111Writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Session {
    platform::ScriptedDialogs dialogs;
    std::filesystem::path folder;
    Session() {
        // No message box may wait for an answer.
        platform::SetDialogs(&dialogs);
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fuzz_id3v111-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
    }
    ~Session() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Session& TheSession() {
    static Session session;
    return session;
}

void WriteInput(const std::filesystem::path& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& session = TheSession();
    const auto file = session.folder / "song.mp3";
    const auto path = file.string();
    WriteInput(file, data, size);

    tags::clsID3V111Reader probe;
    probe.ReadID3V111Tag(path, true);
    tags::clsID3V111Reader reader;
    reader.ReadID3V111Tag(path);
    if (probe.TagPresent() != reader.TagPresent()) {
        std::abort();
    }
    if (reader.TagPresent()) {
        tags::clsID3V111Writer writer;
        writer.SetSongTitle(reader.SongTitle());
        writer.SetArtist(reader.Artist());
        writer.SetAlbum(reader.Album());
        writer.SetYear(reader.Year());
        writer.SetComment(reader.Comment());
        writer.SetTrack(reader.Track());
        writer.SetGenre(writer.GetGenre(reader.Genre()));
        writer.WriteID3V111Tag(path);

        tags::clsID3V111Reader again;
        again.ReadID3V111Tag(path);
        std::error_code ec;
        if (!again.TagPresent() || std::filesystem::file_size(file, ec) != size ||
            std::filesystem::exists(session.folder / "song.mp3.mp3", ec)) {
            std::abort();
        }
    }
    session.dialogs.Clear();
    return 0;
}
