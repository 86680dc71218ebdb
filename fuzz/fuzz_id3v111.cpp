// Fuzzes the ID3v1.1 block reader over whole files, and writes every block it finds back
// through the writer, as the tag form does: the file keeps its length and its block.
#include "FuzzHarness.h"

#include "platform/fs/FileReplacement.h"
#include "tags/clsID3V111Reader.h"
#include "tags/clsID3V111Writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The folder of the run's song file.
const fuzzharness::WorkFolder& Folder() {
    static const fuzzharness::WorkFolder folder("fuzz_id3v111");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& dialogs = fuzzharness::Dialogs();
    const auto& folder = Folder();
    const auto file = folder / "song.mp3";
    const auto path = file.string();
    fuzzharness::WriteInput(file, data, size);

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
            std::filesystem::exists(folder / platform::fs::kReplacementCopyName, ec)) {
            std::abort();
        }
    }
    dialogs.Clear();
    return 0;
}
