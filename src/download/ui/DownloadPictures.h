#pragma once

#include <QPixmap>
#include <QVector>

// The download list's picture strip: twelve file-type icons, the two certification badges
// and the five row buttons, rendered once at their fixed sizes.
class TDownloadPictures {
public:
    enum Index {
        Default = 0,
        Video = 1,
        Word = 2,
        Exe = 3,
        Audio = 4,
        Pdf = 5,
        Image = 6,
        Ppt = 7,
        Rar = 8,
        Txt = 9,
        Excel = 10,
        Zip = 11,
        Safe = 12,
        UnSafe = 13,
        File = 14,
        Path = 15,
        Continue = 16,
        Pause = 17,
        Delete = 18,
        Count = 19,
    };

    TDownloadPictures();

    // An empty pixmap for an index outside the strip.
    const QPixmap& Picture(int index) const;

private:
    QVector<QPixmap> m_pictures;
    QPixmap m_none;
};
