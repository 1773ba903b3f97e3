/*
 * Builds the program icon. Draw paints the page-and-magnifier picture at a given pixel size by
 * scaling a fixed 64-unit drawing. ViewerIcon collects six sizes into a QIcon, used only when the
 * icon theme has no "folioviewer" icon.
 */
#include "Viewer/App/ViewerIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

// Drawn on a 64 x 64 grid, as folioviewer.svg.
QPixmap Draw(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Size 16 scales by 0.25, so the 40-unit-wide page rectangle becomes 10 pixels.
    p.scale(size / 64.0, size / 64.0);
    p.setPen(QPen(QColor(0x50, 0x50, 0x50), 2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 4, 40, 52));
    p.setPen(QPen(QColor(0x1f, 0x3a, 0x70), 3, Qt::SolidLine, Qt::FlatCap));
    for (int y = 14; y <= 42; y += 7) p.drawLine(QPointF(14, y), QPointF(y == 42 ? 30 : 42, y));
    p.setPen(QPen(QColor(0xc0, 0x60, 0x00), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(47, 47), QPointF(58, 58));
    p.setPen(QPen(QColor(0xc0, 0x60, 0x00), 4));
    p.setBrush(QColor(0xff, 0xeb, 0x00, 0x90));
    p.drawEllipse(QPointF(40, 40), 10, 10);
    return pixmap;
}

}  // namespace

QIcon ViewerIcon() {
    QIcon drawn;
    for (int size : {16, 24, 32, 48, 64, 128}) drawn.addPixmap(Draw(size));
    return QIcon::fromTheme(QStringLiteral("folioviewer"), drawn);
}
