#include "browser/ui/TabIcons.h"

#include "icons/ui/SvgIcon.h"

#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>

QPixmap LoadingIcon(int frame)
{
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
    if (it == pictures.constEnd())
        return {};
    return SvgIconPixmap(it->file, QSize(it->size, it->size));
}

QPixmap KernelIcon(int engine)
{
    return SvgIconPixmap(engine == 1 ? QStringLiteral("tab/kernel-ie") : QStringLiteral("tab/kernel-chromium"), QSize(16, 16));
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
