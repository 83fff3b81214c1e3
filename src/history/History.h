#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <memory>
#include <mutex>

class QueryResult;
class TDb;
class TSuggestIndex;

// One row of qb_history. Rows read back carry id, site_name, site_url and create_time;
// isclose is only written.
struct THistoryInfo {
    QString id; // decimal text, empty for a row not yet stored
    QString site_name;
    QString site_url;
    qint64 create_time = 0; // Unix seconds of the local wall-clock moment
    bool isclose = false;
};

using THistoryList = QVector<THistoryInfo>;

// Browsing history, one row per address and local day, and the closed-tab rows. Every
// call goes to the database; the only thing held in memory is an index of the addresses
// that spares Suggest a scan of the whole table per keystroke. May be used from worker
// threads (only the interface thread calls AddVisit and Suggest).
class THistory {
public:
    // Returns the current local date and time; tests replace it.
    using Clock = std::function<QDateTime()>;

    explicit THistory(TDb& db, Clock clock = {});
    ~THistory();
    THistory(const THistory&) = delete;
    THistory& operator=(const THistory&) = delete;

    // Refreshes today's row of the address (time, closed flag; the title of the day's
    // first visit stays) or adds one. False when the look-up or the write fails.
    bool AddVisit(const THistoryInfo& info);
    bool ClearAll();
    bool DeleteById(const QString& id);

    // The six newest rows (by id) whose address contains the text; "%" and "_" in the
    // text keep their LIKE meaning, ASCII letters match in any case. The same rows as
    // SuggestFromTable, found through the index.
    THistoryList Suggest(const QString& text);
    // The same answer straight from the table: one scan of it per call.
    THistoryList SuggestFromTable(const QString& text);
    // Rows with from <= create_time <= to, newest first.
    THistoryList ListRange(qint64 from, qint64 to);
    // The ten most recently closed pages, newest first.
    THistoryList ListClosed();

    static constexpr int kSuggestLimit = 6;
    static constexpr int kClosedLimit = 10;

private:
    THistoryList ReadRows(const QString& sql, const QVariantList& values);
    static THistoryInfo RowOf(const QueryResult& result);
    bool CatchUpIndex();

    TDb& m_db;
    Clock m_clock;
    std::mutex m_indexLock;
    std::unique_ptr<TSuggestIndex> m_index;
    QString m_indexedFile;
};
