#include "history/History.h"

#include "history/SuggestIndex.h"
#include "storage/Db.h"

#include <QSet>

namespace {

// Unix seconds of a local wall-clock moment. Kept here until the shared time helpers
// replace it; the stored values must agree with theirs.
qint64 LocalToUnix(const QDateTime& local)
{
    return local.toLocalTime().toSecsSinceEpoch();
}

// Local midnight that starts the day of the moment. Where daylight saving skips midnight,
// the day starts at 01:00.
qint64 LocalDayStart(const QDateTime& local)
{
    const QDate day = local.toLocalTime().date();
    QDateTime start(day, QTime(0, 0), Qt::LocalTime);
    if (!start.isValid())
        start = QDateTime(day, QTime(1, 0), Qt::LocalTime);
    return start.toSecsSinceEpoch();
}

} // namespace

THistory::THistory(TDb& db, Clock clock)
    : m_db(db)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_index(std::make_unique<TSuggestIndex>())
{
}

THistory::~THistory() = default;

bool THistory::AddVisit(const THistoryInfo& info)
{
    const QDateTime local = m_clock();
    const qint64 now = LocalToUnix(local);
    const int closed = info.isclose ? 1 : 0;
    const auto today = m_db.Query(
        QStringLiteral("SELECT * FROM qb_history WHERE site_url = ? AND create_time >= ? ORDER BY id DESC"),
        { info.site_url, LocalDayStart(local) });
    if (!today)
        return false;
    if (today->RowCount() > 0) {
        return m_db.Execute(QStringLiteral("UPDATE qb_history SET create_time = ?, isclose = ? WHERE id = ?"),
            { now, closed, today->Int(QStringLiteral("id")) });
    }
    return m_db.Execute(
        QStringLiteral("INSERT INTO qb_history (site_name, site_url, create_time, isclose) VALUES (?, ?, ?, ?)"),
        { info.site_name, info.site_url, now, closed });
}

bool THistory::ClearAll()
{
    if (!m_db.Execute(QStringLiteral("DELETE FROM qb_history")))
        return false;
    std::lock_guard<std::mutex> guard(m_indexLock);
    m_index->Clear();
    return true;
}

bool THistory::DeleteById(const QString& id)
{
    if (!m_db.Execute(QStringLiteral("DELETE FROM qb_history WHERE id = ?"), { id }))
        return false;
    std::lock_guard<std::mutex> guard(m_indexLock);
    m_index->Remove(id.toLongLong());
    return true;
}

THistoryList THistory::Suggest(const QString& text)
{
    // SQLite ends a bound pattern at a NUL character; leave such text to SQLite.
    if (text.contains(QChar(0)))
        return SuggestFromTable(text);
    std::lock_guard<std::mutex> guard(m_indexLock);
    if (!CatchUpIndex())
        return {};
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    THistoryList rows;
    size_t position = m_index->Size();
    while (rows.size() < kSuggestLimit) {
        const QVector<qint64> ids = m_index->Previous(text, kSuggestLimit - rows.size(), &position);
        if (ids.isEmpty())
            break;
        // The table has the last word: rows deleted by another process drop out of the
        // index here, and a candidate counts only when SQLite's LIKE agrees.
        QVariantList values { pattern };
        QStringList marks;
        for (const qint64 id : ids) {
            values << id;
            marks << QStringLiteral("?");
        }
        auto result = m_db.Query(QStringLiteral("SELECT *, site_url LIKE ? AS suggest_hit FROM qb_history WHERE id IN (%1) "
                                                "ORDER BY id DESC")
                                     .arg(marks.join(QLatin1Char(','))),
            values);
        if (!result)
            return {};
        QSet<qint64> present;
        for (; !result->Eof(); result->Next()) {
            present.insert(result->Int(QStringLiteral("id")));
            if (result->Int(QStringLiteral("suggest_hit")) != 0)
                rows.push_back(RowOf(*result));
        }
        for (const qint64 id : ids) {
            if (!present.contains(id))
                m_index->Remove(id);
        }
    }
    return rows;
}

bool THistory::CatchUpIndex()
{
    // Ids only grow (AUTOINCREMENT), so the rows added since the last call, by this
    // process or another, are those above the highest id indexed.
    if (m_indexedFile != m_db.Path()) {
        m_index->Clear();
        m_indexedFile = m_db.Path();
    }
    auto result = m_db.Query(QStringLiteral("SELECT id, site_url FROM qb_history WHERE id > ? ORDER BY id"),
        { m_index->MaxId() });
    if (!result)
        return false;
    for (; !result->Eof(); result->Next())
        m_index->Append(result->Int(QStringLiteral("id")), result->Text(QStringLiteral("site_url")));
    return true;
}

THistoryList THistory::SuggestFromTable(const QString& text)
{
    return ReadRows(QStringLiteral("SELECT * FROM qb_history WHERE site_url LIKE ? ORDER BY id DESC LIMIT 0, 6"),
        { QLatin1Char('%') + text + QLatin1Char('%') });
}

THistoryList THistory::ListRange(qint64 from, qint64 to)
{
    return ReadRows(
        QStringLiteral("SELECT * FROM qb_history WHERE create_time <= ? AND create_time >= ? ORDER BY create_time DESC"),
        { to, from });
}

THistoryList THistory::ListClosed()
{
    return ReadRows(QStringLiteral("SELECT * FROM qb_history WHERE isclose = 1 ORDER BY create_time DESC LIMIT 0, 10"), {});
}

THistoryList THistory::ReadRows(const QString& sql, const QVariantList& values)
{
    THistoryList rows;
    auto result = m_db.Query(sql, values);
    if (!result)
        return rows;
    rows.reserve(result->RowCount());
    for (; !result->Eof(); result->Next())
        rows.push_back(RowOf(*result));
    return rows;
}

THistoryInfo THistory::RowOf(const QueryResult& result)
{
    THistoryInfo row;
    row.id = QString::number(result.Int(QStringLiteral("id")));
    row.site_name = result.Text(QStringLiteral("site_name"));
    row.site_url = result.Text(QStringLiteral("site_url"));
    row.create_time = result.Int(QStringLiteral("create_time"));
    return row;
}
