#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class TDb;

struct TPageInfo {
    QString url;
};

using TPageList = QVector<TPageInfo>;

// The addresses of the pages open at the last exit, rows of qb_page_log in tab order.
class TPageLog {
public:
    explicit TPageLog(TDb& db);

    bool Clear();
    // One row per entry, in list order, as one batch. False for an empty list.
    bool SavePages(const TPageList& pages);
    // Rows in the order they were saved; empty when the query fails.
    TPageList ListUrls();
    // 0 when the query fails.
    int Count();

    // The exit step: the log is replaced by the given tab addresses in order, leaving out
    // empty ones and "about:blank" in any letter case. The caller leaves out the options
    // page. True when the log holds exactly those addresses afterwards.
    bool ReplaceWithOpenPages(const QStringList& addresses);

private:
    TDb& m_db;
};
