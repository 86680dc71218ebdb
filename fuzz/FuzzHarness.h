#pragma once
// What the fuzz targets share: a private temporary folder, the input written into a file there,
// and message boxes that are recorded and never wait for an answer.
#include "platform/forms/Dialogs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzzharness {

// A fresh folder "<prefix>-XXXXXX" below the temporary folder, removed with everything in it
// when the object goes. The target stops at once when no folder can be made.
class WorkFolder {
public:
    explicit WorkFolder(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path_ = pattern;
    }
    ~WorkFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

// Writes the input as the whole content of the file at path; the target stops at once when the
// file cannot be written, rather than going on with other bytes than the input's.
inline void WriteInput(const std::filesystem::path& path, const std::uint8_t* data,
                       std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::abort();
    }
}

// The program's message boxes for the whole run: each is recorded and answered at once. Clear
// the record after each input.
inline platform::ScriptedDialogs& Dialogs() {
    static platform::ScriptedDialogs dialogs;
    platform::SetDialogs(&dialogs);
    return dialogs;
}

} // namespace fuzzharness
