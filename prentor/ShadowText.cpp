#include "ShadowText.h"

ShadowRects shadowRects(const QRect &client, TShadowDirection direction, int depth)
{
    ShadowRects rects {client, client};
    const bool textRight = direction == sdUpLeft || direction == sdDnLeft;
    const bool textDown = direction == sdUpLeft || direction == sdUpRight;
    QRect &right = textRight ? rects.text : rects.shadow;
    QRect &down = textDown ? rects.text : rects.shadow;
    right.setLeft(right.left() + depth);
    down.setTop(down.top() + depth);
    return rects;
}
