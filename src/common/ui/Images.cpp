/*
 * Produces small pictures for windows and files: scaled copies, widget captures and label images.
 * The functions share no state, and input that cannot be used comes back as a null image, false or
 * a zero size.
 */
#include "common/ui/Images.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cmath>

QImage MakeThumbnail(const QString& sourceFile, const QString& targetFile, int size, bool save)
{
    if (QFile::exists(targetFile))
        return {};
    QImage source;
    if (!source.load(sourceFile) || source.width() <= 0 || source.height() <= 0)
        return {};
    const double w = source.width();
    const double h = source.height();
    // Rounds half to even, as the original sizes did.
    int width = size;
    int height = size;
    // The longer side keeps the full size: at size 100, 400x300 gives 100x75, and 800x100 gives
    // 12.5, rounded to 12. A square source keeps both sides at 100.
    if (w > h)
        height = static_cast<int>(std::nearbyint(size * h / w));
    else
        width = static_cast<int>(std::nearbyint(size * w / h));
    QImage thumbnail(width, height, QImage::Format_RGB888);
    // A very thin source can round its short side to 0, as 1000x1 does at size 100, and such an
    // image is null.
    if (thumbnail.isNull())
        return {};
    thumbnail.fill(Qt::white);
    // With a side of 2 or less the margin leaves no room, so the result stays plain white. The
    // painter's block ends before the image is saved or returned.
    if (width > 2 && height > 2) {
        QPainter painter(&thumbnail);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(1, 1, width - 2, height - 2), source);
    }
    if (save)
        thumbnail.save(targetFile, "BMP");
    return thumbnail;
}

bool SnapshotWindow(QWidget* window, const QString& targetFile)
{
    if (!window)
        return false;
    return window->grab().save(targetFile, "JPG", 90);
}

bool LoadPictureFromResource(QLabel* label, const QString& name, const QString& type)
{
    const QString& kind = type;
    const char* format = kind == QLatin1String("JPEG") ? "JPG"
        : kind == QLatin1String("BMP")                 ? "BMP"
        : kind == QLatin1String("GIF")                 ? "GIF"
        : kind == QLatin1String("PNG")                 ? "PNG"
                                                       : nullptr;
    if (!label || !format)
        return false;
    QPixmap picture;
    if (!picture.load(name, format))
        return false;
    label->setPixmap(picture);
    return true;
}

QSize GetScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return { 0, 0 };
    // Qt reports the size in device-independent pixels: 1280x720 at a ratio of 1.5 gives
    // 1920x1080.
    return screen->size() * screen->devicePixelRatio();
}
