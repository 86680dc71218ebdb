// Pictures of windows (QWidget::grab), for the documentation.
#include "gui/QtFrontEnd.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

namespace gui {

bool SaveWindowPicture(const platform::Form& form, const std::string& path) {
    QWidget* window = WindowOf(form);
    if (window == nullptr) {
        return false;
    }
    // Layout and painting of the latest changes first.
    window->ensurePolished();
    const QPixmap picture = window->grab();
    return !picture.isNull() && picture.save(QString::fromStdString(path), "PNG");
}

} // namespace gui
