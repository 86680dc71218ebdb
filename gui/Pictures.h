#pragma once
// Pictures of forms and controls: a file path, absolute or relative to the program's folder.
#include <QPixmap>

#include <string>

namespace gui {

// The picture, or a null pixmap when the path is empty or the file cannot be read.
QPixmap LoadPicture(const std::string& path);

} // namespace gui
