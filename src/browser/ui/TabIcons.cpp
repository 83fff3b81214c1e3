/*
 * Supplies the small pixmaps for tabs and the address box. Built-in pictures are drawn by
 * SvgIconPixmap from a resource name and a size, while a page's icon is read from disk and kept in
 * a static cache until the file's time or size changes.
 */
#include "browser/ui/TabIcons.h"

#include "icons/ui/SvgIcon.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>

QPixmap LoadingIcon(int frame)
{
    // In C++ the remainder of a negative number is negative, so 8 is added: -1 becomes 7, and 10
    // becomes 2, a turn of 90 degrees.
    frame = ((frame % 8) + 8) % 8;
    // One picture, turned an eighth of a circle further for each frame.
    return SvgIconPixmap(QStringLiteral("tab/loading"), QSize(16, 16), QColor(), frame * 45);
}

QPixmap OptionsIcon()
{
    return SvgIconPixmap(QStringLiteral("tab/options"), QSize(16, 16));
}

QPixmap PngImage(const QString& name)
{
    struct Picture {
        QString file;
        int size;
    };
    static const QHash<QString, Picture> pictures = {
        { QStringLiteral("FavIcon"), { QStringLiteral("tab/favicon"), 16 } },
        { QStringLiteral("UrlEarth"), { QStringLiteral("tab/url-earth"), 16 } },
        { QStringLiteral("UrlLock"), { QStringLiteral("tab/url-lock"), 16 } },
        { QStringLiteral("TabCloseNormal"), { QStringLiteral("tab/tab-close"), 12 } },
        { QStringLiteral("TabCloseMove"), { QStringLiteral("tab/tab-close-hover"), 12 } },
    };
    const auto it = pictures.constFind(name);
    // An unknown name gives a null pixmap.
    if (it == pictures.constEnd())
        return {};
    return SvgIconPixmap(it->file, QSize(it->size, it->size));
}

QPixmap KernelIcon(int engine)
{
    return SvgIconPixmap(engine == 1 ? QStringLiteral("tab/kernel-ie") : QStringLiteral("tab/kernel-chromium"), QSize(16, 16));
}

namespace {

QPixmap ReadIconFile(const QString& file)
{
    const QIcon icon(file);
    QPixmap pixmap = icon.pixmap(16, 16);
    if (!pixmap.isNull())
        return pixmap;
    // Second try: the format is taken from the content, for files whose suffix does not fit.
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    // The proportions are kept, so a 64x32 image becomes 16x8.
    return QPixmap::fromImage(image.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

QPixmap LoadTabIconFile(const QString& file)
{
    if (file.isEmpty())
        return {};
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    // The strip is painted often (the turning loading icon): a file is decoded again only
    // when it was replaced.
    struct Cached {
        QDateTime modified;
        qint64 size = -1;
        QPixmap pixmap;
    };
    static QHash<QString, Cached> cache;
    const auto it = cache.constFind(file);
    if (it != cache.constEnd() && it->modified == info.lastModified() && it->size == info.size())
        return it->pixmap;
    // Emptying the whole cache bounds its memory; icons still in use are read again.
    if (cache.size() > 512)
        cache.clear();
    const QPixmap pixmap = ReadIconFile(file);
    // A null result is kept too, so an unreadable file is not decoded at each paint.
    cache.insert(file, Cached { info.lastModified(), info.size(), pixmap });
    return pixmap;
}
