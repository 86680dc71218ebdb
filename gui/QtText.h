#pragma once
// Conversions between the model's texts and colours and Qt's.
#include "platform/forms/Control.h"

#include <QColor>
#include <QString>

#include <string>

namespace gui {

inline QString ToQ(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
inline std::string FromQ(const QString& text) {
    return text.toStdString();
}

// Model colours are 0xRRGGBB.
inline QColor ToQColor(platform::Color c) {
    return QColor(static_cast<int>((c >> 16) & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                  static_cast<int>(c & 0xFFu));
}

// The model measures in twips; the screen shows 15 twips to the pixel (96 dpi).
inline constexpr int kTwipsPerPixel = 15;
inline int ToPixels(int twips) {
    return twips / kTwipsPerPixel;
}

} // namespace gui
