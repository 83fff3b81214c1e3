/*
 * Finds a window of a given process by title on the X display and sends it a Return key over a
 * connection of its own. The search walks the window tree from the root and compares visibility,
 * title and process id; the window found then gets the focus, and the key follows only if the
 * server confirms it. Each call opens and closes its connection, so nothing is kept between
 * retries.
 */
#include "support/ui/X11Keys.h"

#include <QByteArray>

// Xlib last: its macros (None, KeyPress, Bool) clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

// The length 1024 counts 32-bit units, so at most 4096 bytes are read and a longer title would
// never match. A window without the property gives an empty title.
QByteArray WindowTitle(Display* display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    QByteArray title;
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &rest, &data) == Success
        && data) {
        title = QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(count));
        XFree(data);
    }
    return title;
}

// Xlib hands back format 32 data as an array of longs, even where a long has 64 bits, hence the
// cast. A window without the property gives 0.
unsigned long WindowPid(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long rest = 0;
    unsigned char* data = nullptr;
    unsigned long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &rest, &data) == Success
        && data) {
        if (count == 1 && format == 32)
            pid = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return pid;
}

// Returns the first match, or 0. Depth counts the levels below the direct children: the 1 passed
// by PressReturnInWindow covers children and grandchildren of the root, which reaches windows that
// a window manager has put inside a frame.
Window FindShown(Display* display, Window parent, const QByteArray& title, qint64 pid, int depth)
{
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
            && WindowTitle(display, children[i]) == title && WindowPid(display, children[i]) == static_cast<unsigned long>(pid))
            found = children[i];
        else if (depth > 0)
            found = FindShown(display, children[i], title, pid, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

void SendKey(Display* display, Window window, int type, unsigned int keycode)
{
    XKeyEvent key {};
    key.type = type;
    key.display = display;
    key.window = window;
    key.root = DefaultRootWindow(display);
    key.subwindow = 0;
    key.time = CurrentTime;
    key.same_screen = True;
    key.keycode = keycode;
    key.state = 0;
    XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
}

} // namespace

bool PressReturnInWindow(const QString& title, qint64 pid)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    Window window = FindShown(display, DefaultRootWindow(display), title.toUtf8(), pid, 1);
    if (window) {
        // The program routes keys to the window that has the focus: give it the focus and
        // press only once the server says it has it.
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
        XSync(display, False);
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        // The focus change may not have taken effect yet; giving up without sending lets the
        // caller try again.
        if (focused != window) {
            XCloseDisplay(display);
            return false;
        }
        const unsigned int keycode = XKeysymToKeycode(display, XK_Return);
        SendKey(display, window, KeyPress, keycode);
        SendKey(display, window, KeyRelease, keycode);
        // Makes sure the server has processed both events before the connection closes.
        XSync(display, False);
    }
    XCloseDisplay(display);
    return window != 0;
}
