// Feeds arbitrary bytes as an MP3 file to the ID3v2.3 reader: no crash, no hang, no unbounded
// allocation. The frames it keeps are written back and must read back the same, and the first
// picture it lists is extracted.
#include "FuzzHarness.h"

#include "tags/clsID3V230Reader.h"
#include "tags/clsID3V230Writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string FirstEntry(const std::string& list) {
    return list.substr(0, list.find('|'));
}

void ExtractFirstPicture(tags::clsID3V230Reader& reader, const std::string& file) {
    const auto start = FirstEntry(reader.GraphicStartPos());
    const auto size = FirstEntry(reader.GraphicSize());
    if (start.empty() || size.empty() || start.size() > 9 || size.size() > 9) {
        return;
    }
    std::string info;
    std::string type;
    reader.ExtractGraphic(file, std::stoi(start), std::stoi(size), info, type);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& dialogs = fuzzharness::Dialogs();
    // A fresh folder for this input, removed with everything in it afterwards.
    const fuzzharness::WorkFolder folder("fuzz-id3v230");
    const auto input = folder / "input.mp3";
    fuzzharness::WriteInput(input, data, size);

    tags::clsID3V230Reader reader;
    reader.ReadID3V230Tag(input.string());
    tags::clsID3V230Reader collecting;
    collecting.ReadID3V230Tag(input.string(), true);
    ExtractFirstPicture(collecting, input.string());

    if (reader.TagPresent()) {
        // Every kept frame written back through the writer reads back as it was.
        tags::clsID3V230Writer writer;
        writer.SetRawFrames(reader.RawFrames());
        writer.WriteID3V230Tag(input.string());
        tags::clsID3V230Reader again;
        again.ReadID3V230Tag(input.string());
        if (!reader.RawFrames().empty() &&
            (!again.TagPresent() || again.RawFrames() != reader.RawFrames())) {
            std::abort();
        }
    }

    dialogs.Clear();
    return 0;
}
