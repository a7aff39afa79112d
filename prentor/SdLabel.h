#pragma once
// A label that draws its caption twice: a shadow copy in the shadow colour,
// then the caption itself over it, offset by ShadowDepth pixels in the
// ShadowDirection (where the shadow lies relative to the text).

#include "ShadowText.h"

#include <QColor>
#include <QLabel>

class TSdLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TSdLabel(QWidget *parent = nullptr);

    QColor ShadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor &colour);
    int ShadowDepth() const { return m_shadowDepth; }
    void setShadowDepth(int depth);
    TShadowDirection ShadowDirection() const { return m_shadowDirection; }
    void setShadowDirection(TShadowDirection direction);

    // An opaque label fills its rectangle with its background first.
    bool transparent() const { return m_transparent; }
    void setTransparent(bool transparent);
    // With accelerator display an '&' underlines the next character;
    // without it an '&' is drawn as it is.
    bool showAccelChar() const { return m_showAccelChar; }
    void setShowAccelChar(bool show);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void DrawShadowedText(QPainter &painter, const QRect &rect, int flags);

    QColor m_shadowColor;
    int m_shadowDepth = 3;
    TShadowDirection m_shadowDirection = sdDnRight;
    bool m_transparent = false;
    bool m_showAccelChar = true;
};
