#include "favorites/ui/IconDecode.h"

#include "favorites/IconPicture.h"

#include <QBuffer>
#include <QImageReader>

bool DecodesAsIcon(const QByteArray& data)
{
    if (!IsIconPicture(data))
        return false;
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // A picture larger than any icon would only cost memory to decode.
    if (size.isValid() && (size.width() > 1024 || size.height() > 1024))
        return false;
    return !reader.read().isNull();
}
