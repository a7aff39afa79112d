#include "SdLabel.h"

#include "HeapText.h"

#include <QGuiApplication>
#include <QPainter>

TSdLabel::TSdLabel(QWidget *parent)
    : QLabel(parent)
{
    setFont(QFont(heapText("System")));
    // The system's button-shadow colour.
    m_shadowColor = QGuiApplication::palette().color(QPalette::Active, QPalette::Dark);
}

void TSdLabel::setShadowColor(const QColor &colour)
{
    if (colour == m_shadowColor)
        return;
    m_shadowColor = colour;
    update();
}

void TSdLabel::setShadowDepth(int depth)
{
    if (depth == m_shadowDepth)
        return;
    m_shadowDepth = depth;
    update();
}

void TSdLabel::setShadowDirection(TShadowDirection direction)
{
    if (direction == m_shadowDirection)
        return;
    m_shadowDirection = direction;
    update();
}

void TSdLabel::setTransparent(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    update();
}

void TSdLabel::setShowAccelChar(bool show)
{
    if (show == m_showAccelChar)
        return;
    m_showAccelChar = show;
    update();
}

void TSdLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), palette().color(backgroundRole()));

    int flags = Qt::TextExpandTabs | Qt::TextWordWrap | Qt::AlignTop;
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignRight)
        flags |= Qt::AlignRight;
    else if (horizontal & Qt::AlignHCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    if (m_showAccelChar)
        flags |= Qt::TextShowMnemonic;
    DrawShadowedText(painter, rect(), flags);
}

void TSdLabel::DrawShadowedText(QPainter &painter, const QRect &rect, int flags)
{
    painter.setFont(font());
    const ShadowRects rects = shadowRects(rect, m_shadowDirection, m_shadowDepth);
    painter.setPen(m_shadowColor);
    painter.drawText(rects.shadow, flags, text());
    // A disabled label shows its text in the system's grey-text colour.
    painter.setPen(isEnabled() ? palette().color(QPalette::Active, QPalette::WindowText)
                               : QGuiApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(rects.text, flags, text());
}
