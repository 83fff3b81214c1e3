#include "browser/ui/TabIcons.h"

#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap Blank(int size = 16)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap DrawGlobe(const QColor& color)
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.2));
    p.setBrush(QColor(color.red(), color.green(), color.blue(), 40));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
    return pixmap;
}

QPixmap DrawLock()
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2e, 0x8b, 0x3a), 1.6));
    p.drawArc(QRectF(4.5, 1.5, 7, 8), 0, 180 * 16);
    p.drawLine(QPointF(4.5, 5.5), QPointF(4.5, 7.5));
    p.drawLine(QPointF(11.5, 5.5), QPointF(11.5, 7.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x8b, 0x3a));
    p.drawRoundedRect(QRectF(2.5, 7, 11, 8), 1.5, 1.5);
    return pixmap;
}

QPixmap DrawClose(bool hover)
{
    QPixmap pixmap = Blank(12);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QColor cross(0x70, 0x70, 0x70);
    if (hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe0, 0x4b, 0x3c));
        p.drawEllipse(QRectF(0, 0, 12, 12));
        cross = Qt::white;
    }
    p.setPen(QPen(cross, 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(8.5, 8.5));
    p.drawLine(QPointF(8.5, 3.5), QPointF(3.5, 8.5));
    return pixmap;
}

QPixmap DrawChromium()
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF outer(1, 1, 14, 14);
    const QColor colors[] = { QColor(0xdb, 0x44, 0x37), QColor(0xf4, 0xc2, 0x0d), QColor(0x0f, 0x9d, 0x58) };
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colors[i]);
        p.drawPie(outer, (90 + i * 120) * 16, 120 * 16);
    }
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(4.5, 4.5, 7, 7));
    p.setBrush(QColor(0x42, 0x85, 0xf4));
    p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    return pixmap;
}

QPixmap DrawIe()
{
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(15);
    font.setBold(true);
    font.setItalic(true);
    p.setFont(font);
    p.setPen(QColor(0x1e, 0x88, 0xe5));
    p.drawText(QRectF(0, -1, 16, 17), Qt::AlignCenter, QStringLiteral("e"));
    p.setPen(QPen(QColor(0xf5, 0xb0, 0x1a), 1.4));
    p.drawArc(QRectF(0.5, 4, 15, 8), 20 * 16, 160 * 16);
    return pixmap;
}

} // namespace

QPixmap LoadingIcon(int frame)
{
    static QHash<int, QPixmap> cache;
    frame = ((frame % 8) + 8) % 8;
    auto it = cache.find(frame);
    if (it != cache.end())
        return *it;
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 2));
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.setPen(QPen(QColor(0x2f, 0x80, 0xed), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(2, 2, 12, 12), -frame * 45 * 16, 110 * 16);
    p.end();
    cache.insert(frame, pixmap);
    return pixmap;
}

QPixmap OptionsIcon()
{
    static const QPixmap pixmap = [] {
        QPixmap result = Blank();
        QPainter p(&result);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5f, 0x6b, 0x7a));
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-1.5, -7.5, 3, 4));
            p.rotate(45);
        }
        p.drawEllipse(QRectF(-5.5, -5.5, 11, 11));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(-2.2, -2.2, 4.4, 4.4));
        return result;
    }();
    return pixmap;
}

QPixmap PngImage(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it != cache.end())
        return *it;
    QPixmap pixmap;
    if (name == QLatin1String("FavIcon"))
        pixmap = DrawGlobe(QColor(0x3b, 0x7d, 0xd8));
    else if (name == QLatin1String("UrlEarth"))
        pixmap = DrawGlobe(QColor(0x60, 0x6a, 0x75));
    else if (name == QLatin1String("UrlLock"))
        pixmap = DrawLock();
    else if (name == QLatin1String("TabCloseNormal"))
        pixmap = DrawClose(false);
    else if (name == QLatin1String("TabCloseMove"))
        pixmap = DrawClose(true);
    cache.insert(name, pixmap);
    return pixmap;
}

QPixmap KernelIcon(int engine)
{
    static const QPixmap chromium = DrawChromium();
    static const QPixmap ie = DrawIe();
    return engine == 1 ? ie : chromium;
}

QPixmap LoadTabIconFile(const QString& file)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return {};
    const QIcon icon(file);
    QPixmap pixmap = icon.pixmap(16, 16);
    if (!pixmap.isNull())
        return pixmap;
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    return QPixmap::fromImage(image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
