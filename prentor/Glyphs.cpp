#include "Glyphs.h"

#include <QPainter>
#include <QPixmap>

QIcon printerGlyph()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(Qt::white);
    painter.drawRect(4, 1, 7, 5);  // paper going in
    painter.setBrush(QColor(0xA0, 0xA0, 0xA8));
    painter.drawRect(1, 6, 13, 6); // body
    painter.setBrush(Qt::white);
    painter.drawRect(4, 10, 7, 5); // sheet coming out
    painter.fillRect(11, 8, 2, 1, QColor(0x20, 0xA0, 0x20));
    return QIcon(pixmap);
}
