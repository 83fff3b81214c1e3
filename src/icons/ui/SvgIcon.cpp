/*
 * Renders SVG resources into pixmaps and keeps the results in a static hash keyed by everything
 * that affects the picture. The hash has no lock, and pixmaps belong to the interface thread, so
 * calls must come from there.
 */
#include "icons/ui/SvgIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

// The icons are compiled into a static library: naming their resource here keeps the linker
// from dropping it from a program or test that draws an icon.
static void RegisterIconResources()
{
    // This macro cannot be used inside a namespace, hence the file-level function.
    Q_INIT_RESOURCE(icons);
}

QPixmap SvgIconPixmap(const QString& name, const QSize& size, const QColor& color, qreal rotation)
{
    // The static's initialiser runs on the first call, before any resource is opened.
    static const bool registered = (RegisterIconResources(), true);
    Q_UNUSED(registered);
    static QHash<QString, QPixmap> cache;

    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // A red 16 by 16 "star" at ratio 2 has the key "star|16x16|#ff0000|0|2".
    const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(color.isValid() ? color.name() : QString())
                            .arg(rotation)
                            .arg(ratio);
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    QFile file(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    if (color.isValid())
        svg.replace("currentColor", color.name().toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};

    // Rounded up so that no edge is cut: 15 at ratio 1.5 needs 22.5, hence 23 pixels.
    QImage image(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio)),
        QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(ratio, ratio);
    if (rotation != 0) {
        const QPointF centre(size.width() / 2.0, size.height() / 2.0);
        // The last translation acts first on the drawing: centre to origin, turn, then back.
        painter.translate(centre);
        painter.rotate(rotation);
        painter.translate(-centre);
    }
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();

    QPixmap pixmap = QPixmap::fromImage(image);
    // Without this, a 16-pixel icon rendered with 32 pixels would be drawn at double size.
    pixmap.setDevicePixelRatio(ratio);
    cache.insert(key, pixmap);
    return pixmap;
}
