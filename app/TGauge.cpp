#include "TGauge.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

TGauge::TGauge(QWidget *parent)
    : QWidget(parent)
{
}

int TGauge::percentOf(qint64 progress, qint64 maximum)
{
    if (maximum <= 0 || progress <= 0)
        return 0;
    // 128 bits: progress * 100 may not fit in 64.
    return int((__int128(progress) * 100) / maximum);
}

void TGauge::setMaxValue(qint64 value)
{
    m_maxValue = std::max<qint64>(value, 0);
    m_progress = std::min(m_progress, m_maxValue);
    update();
}

void TGauge::setProgress(qint64 value)
{
    m_progress = std::clamp<qint64>(value, 0, m_maxValue);
    update();
}

void TGauge::setForeColor(const QColor &colour)
{
    m_foreColor = colour;
    update();
}

// The gauge's font, made smaller where "100%" would not fit across a
// narrow bar.
QFont TGauge::fittingFont(const QString &text, int width) const
{
    QFont fitting = font();
    if (fitting.pixelSize() <= 0)
        fitting.setPixelSize(QFontInfo(fitting).pixelSize());
    while (fitting.pixelSize() > 6 && QFontMetrics(fitting).horizontalAdvance(text) > width)
        fitting.setPixelSize(fitting.pixelSize() - 1);
    return fitting;
}

void TGauge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    painter.fillRect(inside, Qt::white);

    const int percent = percentDone();
    const int filledHeight = inside.height() * percent / 100;
    const QRect filled(inside.left(), inside.bottom() - filledHeight + 1, inside.width(), filledHeight);
    painter.fillRect(filled, m_foreColor);

    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame);

    // The text reads in black over the empty part and white over the bar.
    const QString text = QString::number(percent) + u'%';
    painter.setFont(fittingFont(text, inside.width()));
    painter.setClipRect(inside.adjusted(0, 0, 0, -filledHeight));
    painter.setPen(Qt::black);
    painter.drawText(inside, Qt::AlignCenter, text);
    painter.setClipRect(filled);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, text);
}
