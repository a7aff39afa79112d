#include "EllipsisIcon.h"

#include <QPainter>
#include <QPixmap>

QIcon ellipsisIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (int x : {3, 7, 11})
        painter.fillRect(x, 10, 2, 2, Qt::black);
    return QIcon(pixmap);
}
