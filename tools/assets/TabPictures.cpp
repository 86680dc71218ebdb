// The four pictures of the main window's tab bar and its separator lines.
#include "Drawings.h"
#include "Palette.h"
#include "Shapes.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>

namespace assets {
namespace {

// A five-pointed star around centre.
QPolygonF Star(const QPointF& centre, qreal outer, qreal inner) {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = qDegreesToRadians(-90.0 + 36.0 * i);
        star << centre + QPointF(radius * qCos(angle), radius * qSin(angle));
    }
    return star;
}

// A gear of the given number of teeth with a round hole.
QPainterPath Gear(const QPointF& centre, qreal outer, qreal root, qreal hole, int teeth) {
    QPolygonF rim;
    const qreal step = 360.0 / teeth;
    for (int i = 0; i < teeth; ++i) {
        const qreal a = -90.0 + step * i;
        // Root, flank up, tooth top, flank down: the top is narrower than the gap.
        const qreal corners[][2] = {{a - step * 0.5, root},
                                    {a - step * 0.22, root},
                                    {a - step * 0.14, outer},
                                    {a + step * 0.14, outer},
                                    {a + step * 0.22, root}};
        for (const auto& c : corners) {
            const qreal angle = qDegreesToRadians(c[0]);
            rim << centre + QPointF(c[1] * qCos(angle), c[1] * qSin(angle));
        }
    }
    QPainterPath path;
    path.addPolygon(rim);
    path.closeSubpath();
    QPainterPath centreHole;
    centreHole.addEllipse(centre, hole, hole);
    return path.subtracted(centreHole);
}

} // namespace

void DrawSearchTab(QPainter& painter, const QSize& size) {
    DrawMagnifier(painter, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1));
}

void DrawFeaturedTab(QPainter& painter, const QSize& size) {
    const qreal w = size.width();
    const qreal h = size.height();

    // A lyrics page with a folded corner.
    const QRectF page(w * 0.1, h * 0.06, w * 0.66, h * 0.8);
    const qreal fold = page.width() * 0.3;
    QPainterPath sheet;
    sheet.moveTo(page.topLeft());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.bottomRight());
    sheet.lineTo(page.bottomLeft());
    sheet.closeSubpath();
    QLinearGradient paper(page.topLeft(), page.bottomRight());
    paper.setColorAt(0, Qt::white);
    paper.setColorAt(1, kSilver);
    painter.setPen(QPen(kLightSlate, 1.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(paper);
    painter.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    painter.setBrush(kPaleBlue);
    painter.drawPath(corner);

    // Lines of text.
    painter.setPen(QPen(kSkyBlue, 2, Qt::SolidLine, Qt::RoundCap));
    const qreal left = page.left() + page.width() * 0.18;
    const qreal lineStep = page.height() * 0.12;
    for (int i = 0; i < 6; ++i) {
        const qreal y = page.top() + page.height() * 0.34 + lineStep * i;
        const qreal right =
            i == 0 ? page.right() - fold - 2 : page.right() - page.width() * (i % 2 ? 0.28 : 0.16);
        painter.drawLine(QPointF(left, y), QPointF(right, y));
    }
    painter.setPen(QPen(kStatusBlue, 2.4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(left, page.top() + page.height() * 0.16),
                     QPointF(page.right() - fold - 3, page.top() + page.height() * 0.16));

    // A star on the page's lower right.
    const QPointF centre(w * 0.7, h * 0.74);
    const qreal outer = std::min(w, h) * 0.28;
    painter.setPen(QPen(kDarkAmber, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QLinearGradient gold(centre - QPointF(0, outer), centre + QPointF(0, outer));
    gold.setColorAt(0, QColor(0xFF, 0xD8, 0x6B));
    gold.setColorAt(1, kAmber);
    painter.setBrush(gold);
    painter.drawPolygon(Star(centre, outer, outer * 0.45));
}

void DrawIPodTab(QPainter& painter, const QSize& size) {
    DrawIPod(painter, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1));
}

void DrawSettingsTab(QPainter& painter, const QSize& size) {
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const qreal outer = std::min(size.width(), size.height()) / 2.0 - 2;
    const QPainterPath gear = Gear(centre, outer, outer * 0.76, outer * 0.3, 8);
    QLinearGradient metal(centre - QPointF(outer, outer), centre + QPointF(outer, outer));
    metal.setColorAt(0, QColor(0x7C, 0x93, 0xA6));
    metal.setColorAt(1, kSlate);
    painter.setPen(QPen(kDarkSlate, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(metal);
    painter.drawPath(gear);
    // A raised ring around the hole.
    painter.setPen(QPen(QColor(255, 255, 255, 110), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, outer * 0.5, outer * 0.5);
}

void DrawTabBarLines(QPainter& painter, const QSize& size) {
    // In the bar's pixels (15 twips each): a line across the top, three upright lines between
    // the four tabs ("Featured Lyrics" | "Songs on iPod" | Search | "Settings and About") and a
    // line across between the tab labels and the search boxes.
    const qreal right = size.width() - 8.0;
    painter.fillRect(QRect(QPoint(0, 0), size), kTabBar);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kLightSlate, 1));
    painter.drawLine(QPointF(8, 3), QPointF(right, 3));
    for (const qreal x : {124.0, 256.0, 384.0}) {
        painter.drawLine(QPointF(x, 8), QPointF(x, 80));
    }
    painter.drawLine(QPointF(8, 88), QPointF(right, 88));
}

} // namespace assets
