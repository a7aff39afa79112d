#include "MainWindowBox.h"

#include <QWidget>

MainWindowBox mainWindowBox(const QWidget *mainWindow)
{
    const QRect outer = mainWindow->frameGeometry();
    return {outer.top(), outer.left(), outer.height(), outer.width(), mainWindow->isMaximized()};
}
