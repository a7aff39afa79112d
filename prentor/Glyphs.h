#pragma once
// The small pictures of the label windows' buttons.

#include <QIcon>

// A printer: the windows' icon and the print button.
QIcon printerGlyph();
