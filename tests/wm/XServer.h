#pragma once
// The X server's own word on the program's windows, over a connection of
// the test's own: where a window really stands on the screen (the window
// manager may have put it elsewhere than Qt believes), moving a window the
// way the manager does when the user drags it, and keys typed through the
// server to whichever window has the keyboard focus.

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;
typedef struct _XDisplay Display;

class XServer
{
public:
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    bool isOpen() const { return m_display != nullptr; }
    // A window manager has announced itself on the screen.
    bool hasWindowManager() const;

    // The window's inside on the screen; empty while it is not shown.
    QRect placeOf(const QWidget *window) const;
    // A control on the screen: its window's place from the server, its own
    // place inside the window from Qt, which alone lays the window out.
    QRect placeOfControl(const QWidget *control) const;
    // Shown; for a window the manager handles (not a pop-up), also taken
    // into a frame of the manager's.
    bool isShown(const QWidget *window) const;
    bool isManaged(const QWidget *window) const;

    // Asks the window manager to move the window, as a drag by the user does.
    void moveByManager(const QWidget *window, QPoint topLeft);

    // Presses and releases a key (an X key symbol) through the server.
    void typeKey(unsigned long keySymbol, bool withShift = false);

    // The windows the manager handles, by their X ids: those of a process,
    // the order in which they lie (bottom first) and the active one.
    using WindowId = unsigned long;
    static WindowId idOf(const QWidget *window);
    QList<WindowId> windowsOfProcess(qint64 pid) const;
    QList<WindowId> stackingOrder() const;
    WindowId activeWindow() const;
    QRect placeOf(WindowId window) const;
    // Asks the window manager to close the window, as its close button does,
    // and to activate it, as a task bar does.
    void closeByManager(WindowId window);
    void activateByManager(WindowId window);

private:
    unsigned long rootWindow() const;
    QList<WindowId> windowList(const char *property) const;
    void sendToManager(WindowId window, const char *message, const QList<long> &data);

    Display *m_display = nullptr;
};
