// Pictures of windows (QWidget::grab), for the documentation.
#include "gui/QtFrontEnd.h"

#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace gui {
namespace {

// The window's client area as it is drawn now; null when the form has no window.
QPixmap WindowGrab(const platform::Form& form) {
    QWidget* window = WindowOf(form);
    if (window == nullptr) {
        return {};
    }
    // Layout and painting of the latest changes first.
    window->ensurePolished();
    return window->grab();
}

} // namespace

bool SaveWindowPicture(const platform::Form& form, const std::string& path) {
    const QPixmap picture = WindowGrab(form);
    return !picture.isNull() && picture.save(QString::fromStdString(path), "PNG");
}

bool SaveWindowsPicture(const std::vector<const platform::Form*>& forms, const std::string& path) {
    constexpr int kGap = 16;
    std::vector<QPixmap> grabs;
    int width = 0;
    int height = 0;
    for (const platform::Form* form : forms) {
        grabs.push_back(WindowGrab(*form));
        if (grabs.back().isNull()) {
            return false;
        }
        width += (grabs.size() > 1 ? kGap : 0) + grabs.back().width() + 2;
        height = std::max(height, grabs.back().height() + 2);
    }
    if (grabs.empty()) {
        return false;
    }
    // Side by side on white, each inside a thin grey edge.
    QPixmap picture(width, height);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    int left = 0;
    for (const QPixmap& grab : grabs) {
        painter.setPen(QColor(0xA0, 0xA0, 0xA0));
        painter.drawRect(left, 0, grab.width() + 1, grab.height() + 1);
        painter.drawPixmap(left + 1, 1, grab);
        left += grab.width() + 2 + kGap;
    }
    painter.end();
    return picture.save(QString::fromStdString(path), "PNG");
}

} // namespace gui
