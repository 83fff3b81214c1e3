/*
 * Renders each picture from its SVG once, at construction, so that drawing a row only has to look
 * up a finished pixmap by its index.
 */
#include "download/ui/DownloadPictures.h"

#include "icons/ui/SvgIcon.h"

TDownloadPictures::TDownloadPictures()
{
    // An entry's place in the table is its index, so a new picture needs its enum value at the
    // same place. One entry too many doesn't compile, but a missing one would leave a null name at
    // the end.
    struct Picture {
        const char* file;
        int width;
        int height;
    };
    // In the order of Index.
    static const Picture pictures[Count] = {
        { "download/type-default", 36, 36 },
        { "download/type-video", 36, 36 },
        { "download/type-word", 36, 36 },
        { "download/type-exe", 36, 36 },
        { "download/type-audio", 36, 36 },
        { "download/type-pdf", 36, 36 },
        { "download/type-image", 36, 36 },
        { "download/type-ppt", 36, 36 },
        { "download/type-rar", 36, 36 },
        { "download/type-txt", 36, 36 },
        { "download/type-excel", 36, 36 },
        { "download/type-zip", 36, 36 },
        { "download/safe", 37, 16 },
        { "download/unsafe", 37, 16 },
        { "download/open-file", 16, 18 },
        { "download/open-folder", 18, 16 },
        { "download/continue", 16, 16 },
        { "download/pause", 18, 18 },
        { "download/delete", 16, 16 },
    };
    m_pictures.reserve(Count);
    for (const Picture& picture : pictures)
        m_pictures << SvgIconPixmap(QLatin1String(picture.file), QSize(picture.width, picture.height));
}

// The reference stays good as long as this object lives, since m_pictures doesn't change after the
// constructor.
const QPixmap& TDownloadPictures::Picture(int index) const
{
    if (index < 0 || index >= m_pictures.size())
        return m_none;
    return m_pictures[index];
}
