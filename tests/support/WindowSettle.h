#pragma once
// Maximising is asynchronous: the window state changes at once, but the
// window system delivers the new geometry later. A test that places a dialog
// from the main window's corner must wait for that geometry, or it reads the
// old corner on a busy machine.

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

// Maximises the window and returns once its frame covers the available
// area of its screen; false when that did not happen within the timeout.
[[nodiscard]] inline bool maximiseAndSettle(QWidget *window, int timeoutMs = 5000)
{
    window->showMaximized();
    const auto settled = [window] {
        const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        return window->isMaximized() && window->frameGeometry() == screen->availableGeometry();
    };
    return QTest::qWaitFor(settled, timeoutMs);
}
