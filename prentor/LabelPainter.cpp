#include "LabelPainter.h"

#include "HeapText.h"
#include "LabelLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>

namespace {

QFont pointFont(const QString &family, double points)
{
    QFont font(family);
    font.setPointSizeF(points);
    return font;
}

QRectF onDevice(const QRectF &tenths, double scale)
{
    return {tenths.x() * scale, tenths.y() * scale, tenths.width() * scale, tenths.height() * scale};
}

// A line of fixed size: what does not fit is cut off.
void drawLine(QPainter &painter, const QRectF &box, const QFont &font, const QString &text)
{
    painter.save();
    painter.setClipRect(box);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text);
    painter.restore();
}

// Address lines: wrapped at blanks, each centred, from the top of the box.
void drawWrappedText(QPainter &painter, const QRectF &box, const QFont &font, const QString &text)
{
    painter.save();
    painter.setClipRect(box);
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const QStringList lines = label::wrapAtBlanks(text, box.width(), [&](const QString &line) {
        return metrics.horizontalAdvance(line);
    });
    QRectF lineBox(box.x(), box.y(), box.width(), metrics.height());
    for (const QString &line : lines) {
        painter.drawText(lineBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
        lineBox.translate(0, metrics.lineSpacing());
    }
    painter.restore();
}

} // namespace

void paintLabel(QPainter &painter, const LabelJob &job, double dotsPerTenthMm)
{
    const label::Layout layout = label::layoutFor(job.leftShift, job.topShift);

    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);

    QPen edge(Qt::black, 1.5 * dotsPerTenthMm, Qt::DotLine);
    painter.setPen(edge);
    painter.drawRect(onDevice(layout.outline, dotsPerTenthMm));
    painter.setPen(Qt::black);

    drawWrappedText(painter, onDevice(layout.address, dotsPerTenthMm), pointFont(job.fontName, 11),
                    label::breakLongLine(job.address));
    drawLine(painter, onDevice(layout.nameLine, dotsPerTenthMm), pointFont(job.fontName, 12),
             label::breakLongLine(job.nameLine));
    drawLine(painter, onDevice(layout.postCode, dotsPerTenthMm), pointFont(heapText("굴림"), 18), job.postCode);
    painter.restore();
}
