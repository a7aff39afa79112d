#pragma once
// Radio buttons that belong together are one stop of the tab order, as on
// the desktop the forms were made for: Tab lands on the checked button (on
// the first while none is), the arrow keys move within the group, and a
// click still gives the clicked button the focus.

#include <QList>

class QAbstractButton;

void makeOneTabStop(const QList<QAbstractButton *> &group);
