// Fuzzes the MPEG audio header reader over whole files (an ID3v2 tag header, then audio).
#include "FuzzHarness.h"

#include "tags/clsMP3HeadReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The folder of the run's song file.
const fuzzharness::WorkFolder& Folder() {
    static const fuzzharness::WorkFolder folder("fuzz_mp3header");
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& dialogs = fuzzharness::Dialogs();
    const auto file = Folder() / "song.mp3";
    fuzzharness::WriteInput(file, data, size);
    tags::clsMP3HeadReader reader;
    reader.ReadMP3Header(file.string());
    if (reader.Layer() > 3 || reader.length() < 0 || reader.bitrate() < 0 ||
        reader.bitrate() > 448) {
        std::abort();
    }
    dialogs.Clear();
    return 0;
}
