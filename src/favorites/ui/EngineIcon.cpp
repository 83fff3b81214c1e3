/*
 * Renders one size of an icon and writes it through QSaveFile, so an existing icon file survives a
 * failure at any step before the commit.
 */
#include "favorites/ui/EngineIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>

bool SaveEngineIcon(const QIcon& icon, const QString& iconFile)
{
    if (icon.isNull() || iconFile.isEmpty())
        return false;
    QSize best;
    // An empty QSize has width -1, so the first size that fits is taken and wider ones replace it:
    // 16, 32 and 128 give 32. With none that fits, 16 by 16 is requested.
    for (const QSize& size : icon.availableSizes()) {
        if (size.width() <= 64 && size.height() <= 64 && size.width() > best.width())
            best = size;
    }
    if (!best.isValid())
        best = QSize(16, 16);
    const QImage image = icon.pixmap(best).toImage();
    if (image.isNull())
        return false;
    QDir().mkpath(QFileInfo(iconFile).absolutePath());
    QSaveFile file(iconFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // ICO where the reader plugin can write it, so loaders that go by the ".ico" name agree.
    const QByteArray format = QImageWriter::supportedImageFormats().contains("ico") ? "ico" : "png";
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
