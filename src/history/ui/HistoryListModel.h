#pragma once

#include "history/History.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

// The rows of one history page for the manager's list: "时间", "标题", "网址", "id". The
// list is handed over whole, so a page of any size fills at once; row icons are looked up
// only for the rows that are drawn.
class THistoryListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnTime, ColumnTitle, ColumnUrl, ColumnId, ColumnCount };

    explicit THistoryListModel(QObject* parent = nullptr);

    void SetRows(THistoryList rows);
    void RemoveRow(int row);
    const THistoryInfo& Row(int row) const { return m_rows[row]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // For tests: icons loaded so far, one per cache key.
    int CachedIcons() const { return m_icons.size(); }

private:
    QIcon IconOf(const QString& url) const;

    THistoryList m_rows;
    QIcon m_defaultIcon;
    // Md5Hex of the address -> its icon; kept as long as the window (null: no icon file).
    mutable QHash<QString, QIcon> m_icons;
};
