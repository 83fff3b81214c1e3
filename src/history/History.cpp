#include "history/History.h"

#include "storage/Db.h"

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
{
}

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
    return m_db.Execute(QStringLiteral("DELETE FROM qb_history"));
}

bool THistory::DeleteById(const QString& id)
{
    return m_db.Execute(QStringLiteral("DELETE FROM qb_history WHERE id = ?"), { id });
}

THistoryList THistory::Suggest(const QString& text)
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
    for (; !result->Eof(); result->Next()) {
        THistoryInfo row;
        row.id = QString::number(result->Int(QStringLiteral("id")));
        row.site_name = result->Text(QStringLiteral("site_name"));
        row.site_url = result->Text(QStringLiteral("site_url"));
        row.create_time = result->Int(QStringLiteral("create_time"));
        rows.push_back(row);
    }
    return rows;
}
