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

// The frames of a stored tag as a writer keeps them: header (a synchsafe size made plain) and
// data.
std::vector<std::string> FrameBytes(const tags::ID3V230StoredTag& tag, const std::string& file) {
    std::vector<std::string> frames;
    for (const auto& frame : tag.frames) {
        frames.push_back(frame.KeptHeader() +
                         file.substr(static_cast<std::size_t>(frame.dataOffset),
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
        // The stored tag written back unchanged holds every stored frame byte for byte (a
        // synchsafe size made plain), in order, and reads again; a damaged tag is not
        // written at all.
        const auto stored = reader.StoredTag();
        const auto before = ReadAll(input);
        std::string frames;
        for (const auto& frame : FrameBytes(stored, before)) {
            frames += frame;
        }
        tags::clsID3V230Writer writer;
        writer.SetStoredTag(stored);
        writer.WriteID3V230Tag(input.string());
        const auto after = ReadAll(input);
        if (stored.damaged && after != before) {
            std::abort();
        }
        if (!frames.empty() && after != before &&
            (after.size() < 10 + frames.size() || after.compare(10, frames.size(), frames) != 0)) {
            std::abort();
        }
        tags::clsID3V230Reader again;
        again.ReadID3V230Tag(input.string());
    }

    dialogs.Clear();
    return 0;
}
