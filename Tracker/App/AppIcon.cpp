/*
 * Builds the program icon: the theme's "krnmgr" icon when one is found, otherwise the same picture
 * painted here at six sizes. Draw paints on a 64-unit grid scaled to each pixmap: three rounded
 * bands stacked top to bottom, then a clock face with two hands over their right half.
 */
#include "Tracker/App/AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Drawn on a 64 x 64 grid, as krnmgr.svg.
QPixmap Draw(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // For size 16 the factor is 0.25, so a band 56 units wide becomes 14 pixels.
    p.scale(size / 64.0, size / 64.0);
    const struct {
        int y;
        QColor fill, line;
    } bands[] = {{6, QColor(0x80, 0xff, 0x80), QColor(0x2f, 0x6f, 0x2f)},
                 {24, QColor(0xff, 0xff, 0xa0), QColor(0x7a, 0x7a, 0x30)},
                 {42, QColor(0xc0, 0xc0, 0xc0), QColor(0x50, 0x50, 0x50)}};
    for (const auto& b : bands) {
        p.setPen(QPen(b.line, 2));
        p.setBrush(b.fill);
        p.drawRoundedRect(QRectF(4, b.y, 56, 16), 3, 3);
    }
    const QColor hand(0x1f, 0x3a, 0x70);
    p.setPen(QPen(hand, 3));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(40, 32), 17, 17);
    p.setPen(QPen(hand, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(40, 32), QPointF(40, 20));
    p.drawLine(QPointF(40, 32), QPointF(49, 37));
    return pixmap;
}

}  // namespace

QIcon KRNMgrIcon() {
    QIcon drawn;
    // Each size is added as its own pixmap, so the icon can use the nearest one instead of scaling
    // a single image.
    for (int size : {16, 24, 32, 48, 64, 128}) drawn.addPixmap(Draw(size));
    return QIcon::fromTheme(QStringLiteral("krnmgr"), drawn);
}
