#include "ByteLimit.h"
#include "Cp949Text.h"

void fitToByteLimit(QString &text, int &cursor, int maxBytes)
{
    if (maxBytes <= 0)
        return;
    int excess = cp949::width(text) - maxBytes;
    if (excess <= 0)
        return;
    cursor = qBound(0, cursor, int(text.size()));
    int from = cursor;
    while (excess > 0 && from > 0) {
        int start = from - 1;
        if (start > 0 && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate())
            --start;
        excess -= cp949::width(QStringView(text).mid(start, from - start));
        from = start;
    }
    text.remove(from, cursor - from);
    cursor = from;
    if (excess > 0) {
        text = cp949::left(text, maxBytes);
        cursor = qMin(cursor, int(text.size()));
    }
}
