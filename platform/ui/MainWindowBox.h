#pragma once
// The main window's outer box and state, as dialog placement reads them.

#include "DialogPlacement.h"

#include <QRect>

class QWidget;

// A window's outer box on the screen. A window without a frame is all
// inside: the frame Qt reckons for it comes from the window manager's
// frame window, which may be read half-made (one pixel wide) and is then
// kept, so only its inside is trusted.
QRect outerBox(const QWidget *window);

MainWindowBox mainWindowBox(const QWidget *mainWindow);
