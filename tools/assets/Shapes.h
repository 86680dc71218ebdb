#pragma once
// Drawings shared by several pictures, each fitted into the rectangle it is given.
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace assets {

// An iPod: a white rounded body with a blue screen and a click wheel. Small rectangles get
// fewer details.
void DrawIPod(QPainter& painter, const QRectF& box);

// A magnifying glass, its lens top left and its handle to the bottom right of the largest
// square centred in box.
void DrawMagnifier(QPainter& painter, const QRectF& box);

// Two beamed eighth notes.
void DrawNotes(QPainter& painter, const QRectF& box, const QColor& colour);

// A sans-serif font of the given pixel size, made smaller until text fits into width.
QFont FittedFont(const QString& text, int pixelSize, bool bold, qreal width);

} // namespace assets
