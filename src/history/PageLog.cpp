/*
 * Keeps an ordered list of addresses in one table. A replacement deletes the old rows, then
 * inserts the filtered new ones as a batch, and reading sorts by id to give the same order back.
 */
#include "history/PageLog.h"

#include "storage/Db.h"

TPageLog::TPageLog(TDb& db)
    : m_db(db)
{
}

bool TPageLog::Clear()
{
    return m_db.Execute(QStringLiteral("DELETE FROM qb_page_log"));
}

bool TPageLog::SavePages(const TPageList& pages)
{
    if (pages.isEmpty())
        return false;
    std::vector<SqlStatement> batch;
    batch.reserve(pages.size());
    for (const TPageInfo& page : pages)
        batch.push_back({ QStringLiteral("INSERT INTO qb_page_log (url) VALUES (?)"), { page.url } });
    return m_db.ExecuteBatch(batch);
}

TPageList TPageLog::ListUrls()
{
    TPageList pages;
    // The ids grow with every insert, so their order is the order of saving.
    auto result = m_db.Query(QStringLiteral("SELECT url FROM qb_page_log ORDER BY id"));
    if (!result)
        return pages;
    pages.reserve(result->RowCount());
    for (; !result->Eof(); result->Next())
        pages.push_back({ result->Text(QStringLiteral("url")) });
    return pages;
}

int TPageLog::Count()
{
    auto result = m_db.Query(QStringLiteral("SELECT COUNT(id) c FROM qb_page_log"));
    // COUNT without GROUP BY gives one row even for an empty table, so the fallback 0 is for a
    // failed query.
    return result && result->RowCount() > 0 ? static_cast<int>(result->Int(QStringLiteral("c"))) : 0;
}

bool TPageLog::ReplaceWithOpenPages(const QStringList& addresses)
{
    if (!Clear())
        return false;
    TPageList pages;
    for (const QString& address : addresses) {
        if (!address.isEmpty() && address.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) != 0)
            pages.push_back({ address });
    }
    // No address left counts as success: the log is already cleared, and SavePages would return
    // false for an empty list.
    return pages.isEmpty() || SavePages(pages);
}
