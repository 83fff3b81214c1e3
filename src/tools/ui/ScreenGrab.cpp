/*
 * Tells whether the session's screens can be read, and paints all screens into one image in
 * logical coordinates. GrabWholeDesktop does not ask CanGrabScreen itself; that is left to the
 * caller.
 */
#include "tools/ui/ScreenGrab.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

bool CanGrabScreen()
{
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    // Under XWayland the platform name is not "wayland", so the session's environment is checked
    // too.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    return qEnvironmentVariable("XDG_SESSION_TYPE") != QLatin1String("wayland");
}

QImage GrabWholeDesktop(QRect* geometry)
{
    QRect desktop;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens)
        desktop |= screen->geometry();
    if (geometry)
        *geometry = desktop;
    if (desktop.isEmpty())
        return {};
    QImage image(desktop.size(), QImage::Format_RGB32);
    // Monitors of different sizes can leave parts of the bounding rectangle uncovered; those stay
    // black.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (QScreen* screen : screens) {
        // With screens at x = -1920 and x = 0, the pictures go to x = 0 and x = 1920.
        const QRect place = screen->geometry().translated(-desktop.topLeft());
        // grabWindow(0) gives the screen's device pixels; scaling into its logical place
        // makes the frozen picture cover the window exactly.
        const QPixmap shot = screen->grabWindow(0);
        painter.drawPixmap(place, shot, shot.rect());
    }
    return image;
}
