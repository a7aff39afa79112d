#include "MainWindowBox.h"

#include <QWidget>

QRect outerBox(const QWidget *window)
{
    return window->windowFlags().testFlag(Qt::FramelessWindowHint) ? window->geometry() : window->frameGeometry();
}

MainWindowBox mainWindowBox(const QWidget *mainWindow)
{
    const QRect outer = outerBox(mainWindow);
    return {outer.top(), outer.left(), outer.height(), outer.width(), mainWindow->isMaximized()};
}
