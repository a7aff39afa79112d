#include "XServer.h"

#include <QWidget>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// The native window of a top-level widget; 0 when it has none yet (asking
// the widget for its id would make one).
Window nativeWindow(const QWidget *window)
{
    const QWindow *handle = window ? window->windowHandle() : nullptr;
    return handle && handle->handle() ? Window(handle->winId()) : 0;
}

// A window may go between finding it and asking about it; the question
// then has no answer, which is no reason to end the test.
int ignoreError(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

XServer::XServer()
    : m_display(XOpenDisplay(nullptr))
{
    XSetErrorHandler(ignoreError);
}

XServer::~XServer()
{
    if (m_display)
        XCloseDisplay(m_display);
}

unsigned long XServer::rootWindow() const
{
    return DefaultRootWindow(m_display);
}

bool XServer::hasWindowManager() const
{
    const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    const int status = XGetWindowProperty(m_display, rootWindow(), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &count, &after, &data);
    const bool announced = status == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return announced;
}

QRect XServer::placeOf(const QWidget *window) const
{
    return placeOf(nativeWindow(window));
}

QRect XServer::placeOfControl(const QWidget *control) const
{
    const QWidget *window = control->window();
    const QRect outer = placeOf(window);
    if (outer.isEmpty())
        return {};
    return QRect(outer.topLeft() + control->mapTo(window, QPoint(0, 0)), control->size());
}

bool XServer::isShown(const QWidget *window) const
{
    const Window id = nativeWindow(window);
    XWindowAttributes attributes;
    return id && XGetWindowAttributes(m_display, id, &attributes) && attributes.map_state == IsViewable;
}

bool XServer::isManaged(const QWidget *window) const
{
    if (!isShown(window))
        return false;
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(m_display, nativeWindow(window), &root, &parent, &children, &count))
        return false;
    if (children)
        XFree(children);
    return parent != root;
}

void XServer::sendToManager(WindowId window, const char *message, const QList<long> &data)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(m_display, message, False);
    event.xclient.format = 32;
    for (qsizetype i = 0; i < data.size() && i < 5; ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(m_display, rootWindow(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(m_display, False);
}

void XServer::moveByManager(const QWidget *window, QPoint topLeft)
{
    // North-west gravity, x and y given, asked for by the user's tools.
    sendToManager(nativeWindow(window), "_NET_MOVERESIZE_WINDOW",
                  {1 | (1 << 8) | (1 << 9) | (2 << 12), topLeft.x(), topLeft.y()});
}

void XServer::closeByManager(WindowId window)
{
    // Asked for by the user's tools.
    sendToManager(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
}

void XServer::activateByManager(WindowId window)
{
    sendToManager(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime, 0});
}

void XServer::typeKey(unsigned long keySymbol, bool withShift)
{
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    const KeyCode key = XKeysymToKeycode(m_display, keySymbol);
    if (withShift)
        XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key, True, CurrentTime);
    XTestFakeKeyEvent(m_display, key, False, CurrentTime);
    if (withShift)
        XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
    XSync(m_display, False);
}

XServer::WindowId XServer::idOf(const QWidget *window)
{
    return nativeWindow(window);
}

QList<XServer::WindowId> XServer::windowList(const char *property) const
{
    const Atom name = XInternAtom(m_display, property, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    QList<WindowId> windows;
    if (XGetWindowProperty(m_display, rootWindow(), name, 0, 1024, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success
        && type == XA_WINDOW && format == 32) {
        const auto *ids = reinterpret_cast<const unsigned long *>(data);
        windows = QList<WindowId>(ids, ids + count);
    }
    if (data)
        XFree(data);
    return windows;
}

QList<XServer::WindowId> XServer::stackingOrder() const
{
    return windowList("_NET_CLIENT_LIST_STACKING");
}

XServer::WindowId XServer::activeWindow() const
{
    const QList<WindowId> active = windowList("_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

QList<XServer::WindowId> XServer::windowsOfProcess(qint64 pid) const
{
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    QList<WindowId> windows;
    for (const WindowId window : windowList("_NET_CLIENT_LIST")) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(m_display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &data) == Success
            && type == XA_CARDINAL && count == 1 && qint64(*reinterpret_cast<const unsigned long *>(data)) == pid)
            windows << window;
        if (data)
            XFree(data);
    }
    return windows;
}

QRect XServer::placeOf(WindowId window) const
{
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(m_display, window, rootWindow(), 0, 0, &x, &y, &child))
        return {};
    return QRect(x, y, attributes.width, attributes.height);
}
