/*
 * Starts the desktop's network settings or handwriting tool and tells the user when that is not
 * possible. A missing tool gives an information box; a failed start gives an error box and a log
 * line. On X11 the handwriting tool is also positioned: a timer searches the window tree for a
 * window of the new process, then moves and resizes it once.
 */
#include "tools/ui/Launchers.h"

#include "common/Log.h"
#include "common/ui/MessageBox.h"
#include "tools/DesktopTools.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QX11Info>

#include <functional>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

const char* const kNoNetworkSettingsTool = "没有找到桌面的网络设置工具。请安装桌面环境的网络设置（例如 GNOME 设置）或 nm-connection-editor 后再试。";
const char* const kNoHandwritingTool = "没有找到手写输入或屏幕键盘程序。请安装 CellWriter、Onboard 或 Florence 后再试。";

namespace {

constexpr int kToolWidth = 489;
constexpr int kToolHeight = 419;

// The window manager's property naming the process that owns a window.
qint64 WindowPid(Display* display, Window window, Atom pidAtom)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    qint64 pid = 0;
    // The call also succeeds for a window without the property, so type, format and count are
    // checked before the value is read. The result stays 0 when there is no usable process id.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success
        && data) {
        // Xlib delivers 32-bit property items as unsigned long, which is 8 bytes on 64-bit Linux,
        // so the cast must not be to a 32-bit type.
        if (type == XA_CARDINAL && format == 32 && count == 1)
            pid = static_cast<qint64>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

bool HasClass(Display* display, Window window, const QByteArray& name)
{
    // Xlib allocates both strings and the caller frees them, so the comparison has to be finished
    // before the XFree calls. Either string may match, in any case: "onboard" matches "Onboard".
    XClassHint hint { nullptr, nullptr };
    if (!XGetClassHint(display, window, &hint))
        return false;
    const bool same = (hint.res_name && name.compare(hint.res_name, Qt::CaseInsensitive) == 0)
        || (hint.res_class && name.compare(hint.res_class, Qt::CaseInsensitive) == 0);
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return same;
}

// A shown window of the process among the root's children and their children (window
// managers put a frame around each client window). Programs that do not name their process
// (_NET_WM_PID) are recognised by their window class, which is their program's name.
Window FindProcessWindow(Display* display, qint64 pid, const QByteArray& className)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = DefaultRootWindow(display);
    Window result = 0;
    std::function<void(Window, int)> walk = [&](Window parent, int depth) {
        Window rootReturn = 0;
        Window parentReturn = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, parent, &rootReturn, &parentReturn, &children, &count))
            return;
        for (unsigned int i = 0; i < count && !result; ++i) {
            XWindowAttributes attributes;
            // Hidden windows and override-redirect ones, such as menus and tooltips, cannot be the
            // result, but their children are still searched below.
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable
                && !attributes.override_redirect) {
                const qint64 windowPid = WindowPid(display, children[i], pidAtom);
                // The class counts only for a window without a process id; one that names another
                // process is rejected even if its class matches.
                if (windowPid == pid || (windowPid == 0 && HasClass(display, children[i], className)))
                    result = children[i];
            }
            // The root's children are looked at with depth 0, and calls go on to depth 2, so three
            // levels below the root are searched.
            if (!result && depth < 2)
                walk(children[i], depth + 1);
        }
        if (children)
            XFree(children);
    };
    // Windows may go away while they are looked at; those errors mean nothing here.
    XSync(display, False);
    // Xlib's default handler ends the program on an error. The XSync before this lets earlier
    // errors reach the old handler, and the one after the walk collects the walk's own errors
    // before the old handler returns.
    const XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    walk(root, 0);
    XSync(display, False);
    XSetErrorHandler(previous);
    return result;
}

// Looks for the tool's window every 10 ms, 301 times at most, without blocking the browser.
void PlaceToolWindow(qint64 pid, const QByteArray& className, const QPoint& topLeft)
{
    if (!QX11Info::isPlatformX11() || pid <= 0)
        return;
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    // The count is shared because the lambda's captured copies are const; the pointer stays fixed
    // while the number behind it grows.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, pid, className, topLeft] {
        Display* display = QX11Info::display();
        const Window window = display ? FindProcessWindow(display, pid, className) : 0;
        if (window) {
            XMoveResizeWindow(display, window, topLeft.x(), topLeft.y(), kToolWidth, kToolHeight);
            XFlush(display);
        }
        if (window || ++*tries >= 301) {
            timer->stop();
            // The lambda runs inside this timer's own signal, so the timer is deleted later, from
            // the event loop.
            timer->deleteLater();
        }
    });
    timer->start();
}

} // namespace

void OpenInternetOptions(QWidget* parent)
{
    const TDesktopTool tool = FindDesktopTool(NetworkSettingsToolIds());
    if (!tool.Found()) {
        ShowMessageBox(QString::fromUtf8(kNoNetworkSettingsTool), MB_ICONINFORMATION, parent);
        return;
    }
    if (!StartDesktopTool(tool)) {
        WriteLog(QStringLiteral("Cannot start ") + tool.Program);
        ShowMessageBox(QStringLiteral("无法启动网络设置工具。"), MB_ICONERROR, parent);
    }
}

// Without a button the boxes have no parent and the window is not placed, but the tool still
// starts and its id is returned.
qint64 StartHandwritingTool(QWidget* button)
{
    const TDesktopTool tool = FindDesktopTool(HandwritingToolIds());
    if (!tool.Found()) {
        ShowMessageBox(QString::fromUtf8(kNoHandwritingTool), MB_ICONINFORMATION, button ? button->window() : nullptr);
        return 0;
    }
    qint64 pid = 0;
    if (!StartDesktopTool(tool, &pid)) {
        WriteLog(QStringLiteral("Cannot start ") + tool.Program);
        ShowMessageBox(QStringLiteral("无法启动手写输入工具。"), MB_ICONERROR, button ? button->window() : nullptr);
        return 0;
    }
    if (button) {
        const QPoint origin = button->mapToGlobal(QPoint(0, 0));
        // Physical pixels: the window manager knows nothing of Qt's scaling.
        const qreal scale = button->devicePixelRatioF();
        // The tool's size is already in physical pixels, so only the button's position is scaled.
        // A button at (1800, 100), 50 wide, at scale 2 gives x = 1850 * 2 - 489 = 3211 and y = 125
        // * 2 = 250.
        PlaceToolWindow(pid, QFileInfo(tool.Program).fileName().toLocal8Bit(), QPoint(qRound((origin.x() + button->width()) * scale) - kToolWidth, qRound((origin.y() + 25) * scale)));
    }
    return pid;
}
