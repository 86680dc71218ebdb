/*
 * Loads a picture file. A relative path is tried in the program folder first, and used as given
 * when no such file exists there.
 */
#include "gui/Pictures.h"

#include "platform/App.h"

#include <filesystem>
#include <system_error>

namespace gui {

QPixmap LoadPicture(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    std::filesystem::path file(path);
    if (file.is_relative()) {
        const auto inProgramFolder = platform::ProgramFolder() / file;
        std::error_code ec;
        if (std::filesystem::exists(inProgramFolder, ec)) {
            file = inProgramFolder;
        }
    }
    QPixmap picture;
    picture.load(QString::fromStdString(file.string()));
    return picture;
}

} // namespace gui
