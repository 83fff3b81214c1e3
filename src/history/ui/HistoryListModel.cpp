/*
 * Serves one page of history rows to a table view. SetRows swaps the whole list under a model
 * reset, RemoveRow takes out a single row, and data() formats cells on demand from the stored
 * rows. Icons are loaded when the view first asks for one and then kept by address hash, so they
 * survive a change of page.
 */
#include "history/ui/HistoryListModel.h"

#include "common/Paths.h"
#include "common/Text.h"
#include "common/ui/Images.h"

#include <QDateTime>
#include <QTextDocument>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

QIcon DefaultPageIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x3b, 0x7d, 0xd8), 1.2));
    p.setBrush(QColor(0x3b, 0x7d, 0xd8, 40));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    return QIcon(pixmap);
}

// Rounds to whole seconds first, because days * 86400 can fall just below the exact second, and
// only then cuts down to minutes. For 1900-01-01 10:30:59 the minutes are 2 * 1440 + 630 = 3510;
// dividing by 1440 gives day 2, and the remainder 630 gives 10:30.
QString TimeText(qint64 seconds)
{
    // Local wall-clock fields of the stored moment, as the shared conversion gives them.
    const double days = UnixToLocalTime(seconds);
    // Seconds are cut off, not rounded, as a clock shows them.
    const qint64 minutes = qint64(std::llround(days * 86400)) / 60;
    const QDate date = QDate(1899, 12, 30).addDays(minutes / (24 * 60));
    const int minuteOfDay = int(minutes % (24 * 60));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
        + QTime(minuteOfDay / 60, minuteOfDay % 60).toString(QStringLiteral("hh:mm"));
}

} // namespace

THistoryListModel::THistoryListModel(QObject* parent)
    : QAbstractTableModel(parent)
    , m_defaultIcon(DefaultPageIcon())
{
}

void THistoryListModel::SetRows(THistoryList rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void THistoryListModel::RemoveRow(int row)
{
    // beginRemoveRows needs an existing row, so one out of range is ignored before any view is
    // told.
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.remove(row);
    endRemoveRows();
}

int THistoryListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : m_rows.size();
}

int THistoryListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant THistoryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const THistoryInfo& row = m_rows[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case ColumnTime: return TimeText(row.create_time);
        case ColumnTitle: return row.site_name;
        case ColumnUrl: return row.site_url;
        case ColumnId: return row.id;
        default: return {};
        }
    }
    if (role == Qt::ToolTipRole && (index.column() == ColumnTitle || index.column() == ColumnUrl)) {
        // Page text is never read as markup.
        return Qt::convertFromPlainText(index.column() == ColumnTitle ? row.site_name : row.site_url);
    }
    if (role == Qt::DecorationRole && index.column() == ColumnTime)
        return IconOf(row.site_url);
    return {};
}

QVariant THistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The captions are indexed by Column, so a new column needs its caption at the same position;
    // the section check keeps the index inside the array.
    static const char* const captions[] = { "时间", "标题", "网址", "id" };
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return QString::fromUtf8(captions[section]);
    return {};
}

// A miss looks for the file once and stores the outcome, even a null icon, so repaints do not go
// back to the disk. An icon file that appears later is therefore not picked up for an address
// already looked up.
QIcon THistoryListModel::IconOf(const QString& url) const
{
    const QString key = Md5Hex(url);
    auto it = m_icons.constFind(key);
    if (it == m_icons.constEnd()) {
        QIcon icon;
        const QString file = UserDataDir + FaviconFileName(url);
        // With an empty UserDataDir the name would be taken relative to the current directory.
        if (!UserDataDir.isEmpty() && QFileInfo(file).isFile()) {
            const QImage image = MakeThumbnail(file, QString(), 16, false);
            if (!image.isNull())
                icon = QIcon(QPixmap::fromImage(image));
        }
        it = m_icons.insert(key, icon);
    }
    // The default is put in on return and not stored, so a null entry still means that no icon was
    // loaded.
    return it->isNull() ? m_defaultIcon : *it;
}
