#pragma once
// The main window's outer box and state, as dialog placement reads them.

#include "DialogPlacement.h"

class QWidget;

MainWindowBox mainWindowBox(const QWidget *mainWindow);
