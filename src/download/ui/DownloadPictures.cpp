#include "download/ui/DownloadPictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap Blank(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QFont LabelFont(int pixelSize)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// A sheet of paper with a folded corner and a coloured band carrying the type's name.
QPixmap FileTypeIcon(const QColor& colour, const QString& label)
{
    QPixmap pixmap = Blank(36, 36);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath sheet;
    sheet.moveTo(6.5, 1.5);
    sheet.lineTo(23.5, 1.5);
    sheet.lineTo(30.5, 8.5);
    sheet.lineTo(30.5, 34.5);
    sheet.lineTo(6.5, 34.5);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(150, 150, 150), 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);

    QPainterPath fold;
    fold.moveTo(23.5, 1.5);
    fold.lineTo(23.5, 8.5);
    fold.lineTo(30.5, 8.5);
    fold.closeSubpath();
    p.setBrush(QColor(220, 220, 220));
    p.drawPath(fold);

    // A few text lines on the sheet.
    p.setPen(QPen(colour.lighter(150), 1));
    for (int y = 12; y <= 16; y += 2)
        p.drawLine(QPointF(10.5, y + 0.5), QPointF(26.5, y + 0.5));

    const QRect band(2, 20, 30, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(band, 2, 2);
    if (!label.isEmpty()) {
        p.setPen(Qt::white);
        p.setFont(LabelFont(label.size() > 3 ? 7 : 8));
        p.drawText(band, Qt::AlignCenter, label);
    }
    return pixmap;
}

QPixmap Badge(const QColor& colour, const QString& text)
{
    QPixmap pixmap = Blank(37, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0.5, 0.5, 36, 15), 3, 3);
    p.setPen(Qt::white);
    p.setFont(LabelFont(10));
    p.drawText(QRect(0, 0, 37, 16), Qt::AlignCenter, text);
    return pixmap;
}

QPixmap FilePicture()
{
    QPixmap pixmap = Blank(16, 18);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    sheet.moveTo(2.5, 1.5);
    sheet.lineTo(10.5, 1.5);
    sheet.lineTo(13.5, 4.5);
    sheet.lineTo(13.5, 16.5);
    sheet.lineTo(2.5, 16.5);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(90, 120, 160), 1));
    p.setBrush(QColor(245, 248, 252));
    p.drawPath(sheet);
    p.setPen(QPen(QColor(120, 150, 190), 1));
    for (int y = 7; y <= 13; y += 3)
        p.drawLine(QPointF(4.5, y + 0.5), QPointF(11.5, y + 0.5));
    return pixmap;
}

QPixmap FolderPicture()
{
    QPixmap pixmap = Blank(18, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath folder;
    folder.moveTo(1.5, 3.5);
    folder.lineTo(6.5, 3.5);
    folder.lineTo(8.5, 5.5);
    folder.lineTo(16.5, 5.5);
    folder.lineTo(16.5, 14.5);
    folder.lineTo(1.5, 14.5);
    folder.closeSubpath();
    p.setPen(QPen(QColor(196, 148, 32), 1));
    p.setBrush(QColor(250, 204, 84));
    p.drawPath(folder);
    p.setPen(QPen(QColor(255, 226, 140), 1));
    p.drawLine(QPointF(2.5, 7.5), QPointF(15.5, 7.5));
    return pixmap;
}

QPixmap ContinuePicture()
{
    QPixmap pixmap = Blank(16, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(4, 2);
    triangle.lineTo(14, 8);
    triangle.lineTo(4, 14);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(0, 110, 40), 1));
    p.setBrush(QColor(40, 170, 80));
    p.drawPath(triangle);
    return pixmap;
}

QPixmap PausePicture()
{
    QPixmap pixmap = Blank(18, 18);
    QPainter p(&pixmap);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 120, 200));
    p.drawRect(4, 3, 4, 12);
    p.drawRect(10, 3, 4, 12);
    return pixmap;
}

QPixmap DeletePicture()
{
    QPixmap pixmap = Blank(16, 16);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 60, 50), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    return pixmap;
}

} // namespace

TDownloadPictures::TDownloadPictures()
{
    m_pictures.resize(Count);
    m_pictures[Default] = FileTypeIcon(QColor(130, 130, 130), QString());
    m_pictures[Video] = FileTypeIcon(QColor(128, 60, 170), QStringLiteral("VIDEO"));
    m_pictures[Word] = FileTypeIcon(QColor(43, 87, 154), QStringLiteral("DOC"));
    m_pictures[Exe] = FileTypeIcon(QColor(70, 80, 90), QStringLiteral("EXE"));
    m_pictures[Audio] = FileTypeIcon(QColor(230, 120, 20), QStringLiteral("MP3"));
    m_pictures[Pdf] = FileTypeIcon(QColor(200, 30, 30), QStringLiteral("PDF"));
    m_pictures[Image] = FileTypeIcon(QColor(0, 140, 140), QStringLiteral("IMG"));
    m_pictures[Ppt] = FileTypeIcon(QColor(209, 71, 38), QStringLiteral("PPT"));
    m_pictures[Rar] = FileTypeIcon(QColor(140, 50, 110), QStringLiteral("RAR"));
    m_pictures[Txt] = FileTypeIcon(QColor(100, 110, 120), QStringLiteral("TXT"));
    m_pictures[Excel] = FileTypeIcon(QColor(33, 115, 70), QStringLiteral("XLS"));
    m_pictures[Zip] = FileTypeIcon(QColor(190, 140, 20), QStringLiteral("ZIP"));
    m_pictures[Safe] = Badge(QColor(40, 160, 70), QStringLiteral("安全"));
    m_pictures[UnSafe] = Badge(QColor(210, 50, 40), QStringLiteral("危险"));
    m_pictures[File] = FilePicture();
    m_pictures[Path] = FolderPicture();
    m_pictures[Continue] = ContinuePicture();
    m_pictures[Pause] = PausePicture();
    m_pictures[Delete] = DeletePicture();
}

const QPixmap& TDownloadPictures::Picture(int index) const
{
    if (index < 0 || index >= m_pictures.size())
        return m_none;
    return m_pictures[index];
}
