// The search button's face and the small pictures beside the lyrics and the song list.
#include "Drawings.h"
#include "Palette.h"
#include "Shapes.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace assets {

// The face is inset by half a pixel on each side so that the 1-pixel border falls on whole pixels.
// The corner radius is 30% of the face height: a 28-pixel-high button gives a 27-pixel face and a
// radius of 8.1.
void DrawSearchButton(QPainter& painter, const QSize& size) {
    const QRectF face = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = face.height() * 0.3;
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    fill.setColorAt(0, kSkyBlue);
    fill.setColorAt(1, kStatusBlue);
    painter.setPen(QPen(kDeepBlue, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(face, radius, radius);
    // A soft shine on the upper half.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 45));
    // The shine ends at the face's vertical middle and sits 1.5 pixels inside the border. Its
    // radius is one less, so its corners stay inside the outer ones.
    painter.drawRoundedRect(face.adjusted(1.5, 1.5, -1.5, -face.height() / 2), radius - 1,
                            radius - 1);

    // The word and an arrow after it.
    const QString word = QStringLiteral("Search");
    const qreal arrow = face.height() * 0.26;
    // The word may shrink until it fits the width left after the arrow and 12 pixels of margin.
    const QFont font = FittedFont(word, 11, true, face.width() - arrow - 12);
    painter.setFont(font);
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(word);
    // The word, a 3-pixel gap and the arrow are centred together as one group, and the chevron's
    // tip lands on the group's right end.
    const qreal start = face.center().x() - (textWidth + arrow + 3) / 2;
    painter.setPen(Qt::white);
    painter.drawText(QRectF(start, face.top(), textWidth + 1, face.height()), Qt::AlignCenter,
                     word);
    // The chevron is arrow wide and twice arrow tall; with a 27-pixel face, arrow is 7.02, so the
    // chevron is about 14 pixels tall.
    const qreal tip = start + textWidth + 3 + arrow;
    const qreal mid = face.center().y();
    painter.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath chevron;
    chevron.moveTo(tip - arrow, mid - arrow);
    chevron.lineTo(tip, mid);
    chevron.lineTo(tip - arrow, mid + arrow);
    painter.drawPath(chevron);
}

void DrawSearchSmall(QPainter& painter, const QSize& size) {
    DrawMagnifier(painter, QRectF(QPointF(0, 0), QSizeF(size)));
}

void DrawITunesSmall(QPainter& painter, const QSize& size) {
    // The notes get the same half-pixel inset as the search button's face, while the magnifier and
    // the iPod get the whole rectangle.
    DrawNotes(painter, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5),
              kStatusBlue);
}

void DrawIPodSmall(QPainter& painter, const QSize& size) {
    DrawIPod(painter, QRectF(QPointF(0, 0), QSizeF(size)));
}

} // namespace assets
