// Fuzzes the MPEG audio header reader over whole files (an ID3v2 tag header, then audio).
#include "platform/forms/Dialogs.h"
#include "tags/clsMP3HeadReader.h"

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
            (std::filesystem::temp_directory_path() / "fuzz_mp3header-XXXXXX").string();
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& session = TheSession();
    const auto file = session.folder / "song.mp3";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tags::clsMP3HeadReader reader;
    reader.ReadMP3Header(file.string());
    if (reader.Layer() > 3 || reader.length() < 0 || reader.bitrate() < 0 ||
        reader.bitrate() > 448) {
        std::abort();
    }
    session.dialogs.Clear();
    return 0;
}
