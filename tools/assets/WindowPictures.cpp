// The start-up window's splash and the main window's background.
#include "Drawings.h"
#include "Palette.h"
#include "Shapes.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace assets {

void DrawSplash(QPainter& painter, const QSize& size) {
    const qreal w = size.width();
    const qreal h = size.height();
    painter.fillRect(QRectF(0, 0, w, h), Qt::white);

    // A pale band behind the iPod on the left.
    QLinearGradient band(0, 0, w * 0.3, 0);
    band.setColorAt(0, kTabBar);
    band.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(QRectF(0, 0, w * 0.3, h), band);

    const qreal ipodHeight = h * 0.8;
    const QRectF ipod(w * 0.05, (h - ipodHeight) / 2, ipodHeight * 0.62, ipodHeight);
    DrawIPod(painter, ipod);

    // The name and the tagline.
    const qreal textLeft = ipod.right() + w * 0.045;
    const QString name = QStringLiteral("Orvane");
    const QFont nameFont = FittedFont(name, 60, true, w - textLeft - 20);
    painter.setFont(nameFont);
    painter.setPen(kStatusBlue);
    const QFontMetricsF nameMetrics(nameFont);
    const qreal baseline = h * 0.58;
    painter.drawText(QPointF(textLeft, baseline), name);

    const QString tagline = QStringLiteral("Lyrics for your iPod");
    const QFont taglineFont = FittedFont(tagline, 18, false, w - textLeft - 20);
    painter.setFont(taglineFont);
    painter.setPen(kTagline);
    painter.drawText(QPointF(textLeft + 3, baseline + QFontMetricsF(taglineFont).ascent() + 8),
                     tagline);

    // Faint notes to the right of the name.
    const qreal notesLeft = textLeft + nameMetrics.horizontalAdvance(name) + w * 0.06;
    if (notesLeft + 60 < w) {
        DrawNotes(painter, QRectF(notesLeft, h * 0.22, 34, 38), QColor(0x09, 0x7B, 0xC6, 45));
        DrawNotes(painter, QRectF(notesLeft + 48, h * 0.46, 24, 27), QColor(0x09, 0x7B, 0xC6, 30));
    }

    // A thin rule along the bottom edge.
    QLinearGradient rule(0, 0, w, 0);
    rule.setColorAt(0, kStatusBlue);
    rule.setColorAt(1, kPaleBlue);
    painter.fillRect(QRectF(0, h - 3, w, 3), rule);
}

void DrawBackground(QPainter& painter, const QSize& size) {
    const qreal w = size.width();
    const qreal h = size.height();
    QLinearGradient fill(0, 0, 0, h);
    fill.setColorAt(0, Qt::white);
    fill.setColorAt(1, QColor(0xEE, 0xF6, 0xFB));
    painter.fillRect(QRectF(0, 0, w, h), fill);
    // A faint glow from the lower right corner.
    QRadialGradient glow(QPointF(w, h), w * 0.7);
    glow.setColorAt(0, QColor(0xCD, 0xEB, 0xFA, 70));
    glow.setColorAt(1, QColor(0xCD, 0xEB, 0xFA, 0));
    painter.fillRect(QRectF(0, 0, w, h), glow);
}

} // namespace assets
