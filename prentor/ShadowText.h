#pragma once
// Where a shadowed caption and its shadow are drawn inside a label.

#include <QRect>

// Where the shadow lies relative to the text.
enum TShadowDirection { sdUpLeft, sdUpRight, sdDnLeft, sdDnRight };

struct ShadowRects {
    QRect text;
    QRect shadow;
};

// Both start as the client rectangle; the one that lies further right or
// further down has its left or top edge moved by depth pixels (right and
// bottom edges stay, so it is that much narrower or shorter).
ShadowRects shadowRects(const QRect &client, TShadowDirection direction, int depth);
