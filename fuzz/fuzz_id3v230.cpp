// Feeds arbitrary bytes as an MP3 file to the ID3v2.3 reader: no crash, no hang, no unbounded
// allocation. The tag it read is written back unchanged through the writer and must read back
// frame for frame the same, and the first picture it lists is extracted.
#include "FuzzHarness.h"

#include "tags/clsID3V230Reader.h"
#include "tags/clsID3V230Writer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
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

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frames of a stored tag as their bytes: header and data.
std::vector<std::string> FrameBytes(const tags::ID3V230StoredTag& tag, const std::string& file) {
    std::vector<std::string> frames;
    for (const auto& frame : tag.frames) {
        frames.push_back(frame.header + file.substr(static_cast<std::size_t>(frame.dataOffset),
                                                    static_cast<std::size_t>(frame.dataLength)));
    }
    return frames;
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
        // The stored tag written back unchanged reads back frame for frame as it was.
        const auto before = FrameBytes(reader.StoredTag(), ReadAll(input));
        tags::clsID3V230Writer writer;
        writer.SetStoredTag(reader.StoredTag());
        writer.WriteID3V230Tag(input.string());
        tags::clsID3V230Reader again;
        again.ReadID3V230Tag(input.string());
        if (!before.empty() &&
            (!again.TagPresent() || FrameBytes(again.StoredTag(), ReadAll(input)) != before)) {
            std::abort();
        }
    }

    dialogs.Clear();
    return 0;
}
