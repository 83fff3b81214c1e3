/*
 * Paints one row of the download list and notes, as it paints, where the row's clickable pictures
 * landed. StringGrid1DrawCell chooses between two layouts by the record's state: a progress bar
 * with a pause or continue button, or the size with its badge and the two open buttons. The delete
 * button belongs to both. The rectangles go into member lists indexed by row, where an empty one
 * means the button is absent in that state, so they are only as current as the row's last
 * painting.
 */
#include "download/ui/ManageDownload.h"

#include "common/Files.h"
#include "common/Text.h"
#include "download/ui/DownloadGrid.h"
#include "download/ui/DownloadPictures.h"

#include <QPainter>

namespace {

const QColor Silver(192, 192, 192);
const QColor BarBrush(0, 128, 0);
const QColor BarPen(48, 199, 108);

// The text cut from its end, one character at a time, until it fits; no ellipsis.
QString CutToWidth(QString text, int width, const QFontMetrics& metrics)
{
    while (!text.isEmpty() && metrics.horizontalAdvance(text) > width) {
        text.chop(1);
        // Chopping the second half of a surrogate pair leaves its first half alone, which is no
        // valid character, so that goes too.
        if (!text.isEmpty() && text.at(text.size() - 1).isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// A rectangle from (left, top) to (right, bottom), right and bottom excluded, filled with
// the brush and outlined with the pen, as the grid's canvas draws one.
void DrawBox(QPainter& painter, int left, int top, int right, int bottom, const QColor& brush, const QColor& pen)
{
    if (right <= left || bottom <= top)
        return;
    // The whole box is filled with the pen colour and its inside is painted over with the brush. A
    // bar 3 pixels high thus shows one brush row between two pen rows; a box 2 pixels wide or less
    // stays all pen.
    painter.fillRect(QRect(left, top, right - left, bottom - top), pen);
    if (right - left > 2 && bottom - top > 2)
        painter.fillRect(QRect(left + 1, top + 1, right - left - 2, bottom - top - 2), brush);
}

void DrawTextAt(QPainter& painter, int x, int y, const QString& text)
{
    // drawText expects the baseline, while callers pass the top of the text, so the ascent is
    // added.
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

} // namespace

QString DownloadRowRightText(const TDownloadInfo& info)
{
    // A failed task is also in StatePaused, so this test has to come before the plain paused one.
    if (info.State == StatePaused && info.Failed)
        return FormatFileSize(info.TotalSize) + QStringLiteral(" - 下载失败");
    if (info.State == StatePaused)
        return FormatFileSize(info.TotalSize) + QStringLiteral(" - 0K/S");
    return info.SpeedText;
}

int ProgressBarEdge(int barLeft, int barRight, qint64 position, qint64 totalSize)
{
    // Without an announced size the proportion has no value: the bar stays empty.
    if (totalSize <= 0 || position <= 0)
        return barLeft;
    // The product is taken in double because a 64-bit integer product could overflow for very
    // large files.
    qint64 edge = static_cast<qint64>(static_cast<double>(barRight) * position / totalSize);
    if (edge < barLeft)
        edge = barLeft + edge;
    // A position beyond the announced size cannot push the bar past its right end.
    return static_cast<int>(qMin<qint64>(edge, barRight));
}

void TFormDownload::StringGrid1DrawCell(QPainter& painter, const QRect& cell, int row, bool selected)
{
    if (!IsRecordRow(row))
        return;
    const TDownloadInfo& record = m_records[row];
    const QTableWidgetItem* item = StringGrid1->item(row, 0);
    const QString cellText = item ? item->text() : QString();
    const int L = cell.left();
    const int T = cell.top();
    const int W = StringGrid1->width();
    const int H = TDownloadGrid::RowHeight;
    painter.setFont(StringGrid1->font());
    const QFontMetrics metrics = painter.fontMetrics();
    const int textHeight = metrics.height();
    // Pictures are rendered for the screen's pixel density: lay them out by their logical size.
    const QPixmap& deletePicture = m_pictures->Picture(TDownloadPictures::Delete);
    const int deleteHeight = qRound(deletePicture.height() / deletePicture.devicePixelRatio());

    // The lists grow on demand, so that the assignments by row further down stay within bounds.
    for (QVector<QRect>* list : { &m_openFileRects, &m_openFolderRects, &m_toggleRects, &m_deleteRects }) {
        if (list->size() <= row)
            list->resize(row + 1);
    }

    // Without a callback the value is 2, for which neither badge is drawn.
    const int certification = m_certification ? m_certification(record.Url) : 2;

    painter.fillRect(cell, selected ? StringGrid1->palette().color(QPalette::Highlight)
                                    : StringGrid1->palette().color(QPalette::Base));
    painter.setPen(StringGrid1->palette().color(QPalette::Text));

    // The extension keeps its dot: "a.tar.gz" gives ".gz", and a name without a dot gives an empty
    // string.
    const int dot = cellText.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? cellText.mid(dot) : QString();
    painter.drawPixmap(L + 2, T + 3, m_pictures->Picture(FileTypeIconIndex(extension)));

    if (record.State == StatePaused || record.State == StateDownloading) {
        DrawTextAt(painter, L + 40, T + 5, CutToWidth(cellText, 380, metrics));
        const int barLeft = L + 40;
        const int barTop = T + 5 + textHeight + 8;
        // The bar ends 90 pixels before the grid's right side, leaving room for the buttons at W -
        // 75 and W - 50.
        const int barRight = W - 90;
        const QString right = DownloadRowRightText(record);
        DrawTextAt(painter, W - 90 - metrics.horizontalAdvance(right), T + 5, right);
        // The full-length silver track goes first, since the progress is painted over it.
        DrawBox(painter, barLeft, barTop, barRight, barTop + 3, Silver, Silver);
        DrawBox(painter, barLeft, barTop, ProgressBarEdge(barLeft, barRight, record.Position, record.TotalSize),
            barTop + 3, BarBrush, BarPen);
        // The delete picture's height centres this button too, so both buttons share one top edge.
        const int buttonY = T + (H - deleteHeight) / 2;
        painter.drawPixmap(W - 75, buttonY,
            m_pictures->Picture(record.State == StatePaused ? TDownloadPictures::Continue : TDownloadPictures::Pause));
        m_toggleRects[row] = QRect(W - 75, buttonY, 20, 20);
        // Clearing these drops the areas left from a time when the row was painted in the other
        // layout.
        m_openFileRects[row] = QRect();
        m_openFolderRects[row] = QRect();
    } else {
        DrawTextAt(painter, L + 40, T + 5, CutToWidth(cellText, 420, metrics));
        const QString size = FormatFileSize(record.TotalSize);
        const int sizeY = T + textHeight + 9;
        DrawTextAt(painter, L + 40, sizeY, size);
        const int badgeX = L + 40 + metrics.horizontalAdvance(size) + 6;
        if (certification == 0)
            painter.drawPixmap(badgeX, sizeY, m_pictures->Picture(TDownloadPictures::Safe));
        else if (certification == 1)
            painter.drawPixmap(badgeX, sizeY, m_pictures->Picture(TDownloadPictures::UnSafe));

        const int y = T + (H - textHeight) / 2;
        const QPixmap& file = m_pictures->Picture(TDownloadPictures::File);
        painter.drawPixmap(470, y, file);
        DrawTextAt(painter, 470 + qRound(file.width() / file.devicePixelRatio()) + 2, y + 2, QStringLiteral("打开"));
        // A QRect made from two points includes both corners: 470 to 509 is 40 pixels wide, y to y
        // + 19 is 20 high.
        m_openFileRects[row] = QRect(QPoint(470, y), QPoint(509, y + 19));
        const QPixmap& folder = m_pictures->Picture(TDownloadPictures::Path);
        painter.drawPixmap(520, y, folder);
        DrawTextAt(painter, 520 + qRound(folder.width() / folder.devicePixelRatio()) + 2, y + 1, QStringLiteral("文件夹"));
        m_openFolderRects[row] = QRect(QPoint(520, y), QPoint(579, y + 19));
        m_toggleRects[row] = QRect();
    }

    const int deleteY = T + (H - deleteHeight) / 2;
    painter.drawPixmap(W - 50, deleteY, m_pictures->Picture(TDownloadPictures::Delete));
    m_deleteRects[row] = QRect(W - 50, deleteY, 20, 20);
}
