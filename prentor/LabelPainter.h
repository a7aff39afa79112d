#pragma once
// Paints one direct-mail label on a page. The painter's device is the
// whole paper (its origin at the paper's top-left corner); dotsPerTenthMm
// tells its resolution.

#include <QString>

class QPainter;

struct LabelJob {
    int leftShift = 0; // tenths of a millimetre to the right
    int topShift = 0;  // tenths of a millimetre down
    QString fontName;  // of the address and the name line
    QString address;
    QString nameLine;
    QString postCode;
};

void paintLabel(QPainter &painter, const LabelJob &job, double dotsPerTenthMm);
