/*
 * Draws shapes that several pictures share, each scaled to the box it is given: a music player
 * with a screen and a click wheel, a magnifying glass, a pair of beamed notes, and a font fitted
 * to a width. Each shape derives its line widths and parts from the box size. Stroke widths have
 * floors so that small boxes still show lines, and some details appear only past set widths. The
 * drawing functions change the painter's pen and brush and leave them changed.
 */
#include "Shapes.h"

#include "Palette.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace assets {

// Lays the parts out from top to bottom: the body, then the screen at a margin from the body's top
// left, then the wheel centred in the height left below the screen. Boxes under 20 wide use the
// tiny style, with stronger colours and no screen outline.
void DrawIPod(QPainter& painter, const QRectF& box) {
    const qreal w = box.width();
    const qreal h = box.height();
    const bool tiny = w < 20;
    // The line widens with the box but never drops below one pixel; a 30-wide box gives 30/28,
    // about 1.07.
    const qreal line = std::max<qreal>(1.0, w / 28);

    // Body: the outline sits on the half pixel so that it stays sharp.
    const QRectF body = box.adjusted(line / 2, line / 2, -line / 2, -line / 2);
    const qreal radius = w * (tiny ? 0.2 : 0.16);
    QLinearGradient bodyFill(body.topLeft(), body.topRight());
    bodyFill.setColorAt(0, Qt::white);
    bodyFill.setColorAt(1, kSilver);
    // Tiny bodies get a darker outline, or they fade into a light ground.
    painter.setPen(QPen(tiny ? kSlate : kMidSlate, line));
    painter.setBrush(bodyFill);
    painter.drawRoundedRect(body, radius, radius);

    // Screen.
    const qreal margin = w * (tiny ? 0.18 : 0.14);
    const QRectF screen(body.left() + margin, body.top() + margin, body.width() - 2 * margin,
                        h * (tiny ? 0.32 : 0.34));
    QLinearGradient screenFill(screen.topLeft(), screen.bottomLeft());
    screenFill.setColorAt(0, tiny ? kSkyBlue : kPaleBlue);
    screenFill.setColorAt(1, tiny ? kStatusBlue : kSkyBlue);
    painter.setPen(tiny ? Qt::NoPen : QPen(kSlate, line * 0.8));
    painter.setBrush(screenFill);
    painter.drawRoundedRect(screen, line, line);
    // The menu rows are drawn only in boxes at least 24 wide.
    if (w >= 24) {
        // A menu on the screen: a title bar and three rows.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 150));
        const qreal rowHeight = screen.height() / 6;
        const qreal inset = screen.width() * 0.12;
        for (int row = 1; row <= 3; ++row) {
            const qreal width = screen.width() - 2 * inset - (row == 2 ? screen.width() * 0.2 : 0);
            // The rows start at 1.35, 2.7 and 4.05 sixths of the screen height and are 0.55 sixths
            // tall, so the last ends at 4.6 sixths, inside the screen; row 2 is a fifth of the
            // screen width shorter.
            painter.drawRect(QRectF(screen.left() + inset, screen.top() + rowHeight * (row * 1.35),
                                    width, rowHeight * 0.55));
        }
        painter.setBrush(QColor(kStatusBlue.red(), kStatusBlue.green(), kStatusBlue.blue(), 120));
        painter.drawRect(QRectF(screen.left() + line, screen.top() + line,
                                screen.width() - 2 * line, rowHeight * 0.8));
    }

    // Click wheel in the space below the screen.
    const qreal spaceTop = screen.bottom();
    const qreal spaceHeight = body.bottom() - spaceTop;
    // The wheel is capped both by the body width and by the free height, so it fits whichever is
    // tighter.
    const qreal wheelRadius = std::min(body.width() * 0.36, spaceHeight * 0.4);
    const QPointF centre(body.center().x(), spaceTop + spaceHeight / 2);
    QRadialGradient wheelFill(centre, wheelRadius);
    wheelFill.setColorAt(0, Qt::white);
    wheelFill.setColorAt(1, QColor(0xD5, 0xDD, 0xE4));
    painter.setPen(QPen(tiny ? kMidSlate : kLightSlate, line * (tiny ? 0.8 : 1.0)));
    painter.setBrush(wheelFill);
    painter.drawEllipse(centre, wheelRadius, wheelRadius);
    const qreal buttonRadius = wheelRadius * 0.38;
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, buttonRadius, buttonRadius);
}

// Works in the largest square centred in the box, so the glass keeps its shape in a box that is
// not square. The lens sits at the upper left, inset by half the rim plus a small gap, and the
// handle runs toward the lower right corner.
void DrawMagnifier(QPainter& painter, const QRectF& box) {
    const qreal side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    const qreal rim = std::max<qreal>(1.5, side * 0.1);
    const qreal lensRadius = side * 0.3;
    const QPointF lens(square.left() + rim / 2 + lensRadius + side * 0.02,
                       square.top() + rim / 2 + lensRadius + side * 0.02);

    // Handle first, so the rim covers its inner end.
    const qreal handleWidth = std::max<qreal>(2.0, side * 0.17);
    const qreal reach = side - handleWidth * 0.55;
    painter.setPen(QPen(kDarkSlate, handleWidth, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(lens.x() + lensRadius * 0.7, lens.y() + lensRadius * 0.7),
                     QPointF(square.left() + reach, square.top() + reach));
    if (side >= 30) {
        // A lighter collar where the handle meets the rim.
        painter.setPen(QPen(kLightSlate, handleWidth * 0.8, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(lens.x() + lensRadius * 0.85, lens.y() + lensRadius * 0.85),
                         QPointF(lens.x() + lensRadius * 1.05, lens.y() + lensRadius * 1.05));
    }

    // Glass with a light reflection, then the rim.
    QRadialGradient glass(lens - QPointF(lensRadius * 0.35, lensRadius * 0.35), lensRadius * 1.3);
    glass.setColorAt(0, QColor(255, 255, 255, 240));
    glass.setColorAt(1, QColor(kPaleBlue.red(), kPaleBlue.green(), kPaleBlue.blue(), 230));
    painter.setBrush(glass);
    painter.setPen(QPen(kStatusBlue, rim));
    painter.drawEllipse(lens, lensRadius, lensRadius);
    if (side >= 30) {
        painter.setPen(QPen(Qt::white, rim * 0.6, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        const qreal arc = lensRadius * 0.62;
        // Angles are in sixteenths of a degree: the highlight runs from 100 to 160 degrees, across
        // the upper left of the lens.
        painter.drawArc(QRectF(lens.x() - arc, lens.y() - arc, 2 * arc, 2 * arc), 100 * 16,
                        60 * 16);
    }
}

// Fills two tilted note heads near the bottom of the box, a stem from each head up to a beam, and
// a sloping beam across the stem tops, all in one colour with no outline.
void DrawNotes(QPainter& painter, const QRectF& box, const QColor& colour) {
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal headW = w * 0.36;
    const qreal headH = h * 0.24;
    const qreal stem = std::max<qreal>(1.2, w * 0.09);
    // Left and right note heads, the right one higher.
    const QPointF left(box.left() + headW / 2 + w * 0.02, box.bottom() - headH / 2 - h * 0.02);
    const QPointF right(box.right() - headW / 2 - w * 0.02, left.y() - h * 0.12);
    const qreal beamTopLeft = box.top() + h * 0.12;
    const qreal beamTopRight = box.top() + h * 0.02;
    const qreal beam = h * 0.16;

    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const QPointF& head : {left, right}) {
        // Saving and restoring around each head keeps the translation and rotation local to that
        // head.
        painter.save();
        painter.translate(head);
        painter.rotate(-22);
        painter.drawEllipse(QPointF(0, 0), headW / 2, headH / 2);
        painter.restore();
    }
    // Stems rise from the right side of each head to the beam.
    const qreal leftStemX = left.x() + headW / 2 - stem / 2 - w * 0.01;
    const qreal rightStemX = right.x() + headW / 2 - stem / 2 - w * 0.01;
    painter.drawRect(QRectF(leftStemX - stem / 2, beamTopLeft, stem, left.y() - beamTopLeft));
    painter.drawRect(QRectF(rightStemX - stem / 2, beamTopRight, stem, right.y() - beamTopRight));
    // The beam is a parallelogram from the outer edge of the left stem to the outer edge of the
    // right stem; its slope is the gap between the stem tops, a tenth of the box height.
    QPainterPath beamPath;
    beamPath.moveTo(leftStemX - stem / 2, beamTopLeft);
    beamPath.lineTo(rightStemX + stem / 2, beamTopRight);
    beamPath.lineTo(rightStemX + stem / 2, beamTopRight + beam);
    beamPath.lineTo(leftStemX - stem / 2, beamTopLeft + beam);
    beamPath.closeSubpath();
    painter.drawPath(beamPath);
}

// Steps the pixel size down from pixelSize until the text fits within width, for example 12 and 11
// too wide and 10 fitting gives 10. The loop stops at 7, so text that is too wide even at 7 comes
// back at 7 and overflows. A pixelSize of 6 or less leaves the pixel size unset.
QFont FittedFont(const QString& text, int pixelSize, bool bold, qreal width) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // The sans serif style hint guides the choice of face when the named family is not available.
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    for (int size = pixelSize; size > 6; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width) {
            break;
        }
    }
    return font;
}

} // namespace assets
