/*
 * Reads and writes the qb_fav table and fills the in-memory list from it. Each edit goes to the
 * database as a parameterised statement, so the list is out of date afterwards until the caller
 * patches or reloads it. Export reloads the list and turns it into a bookmark file. Import
 * compares a parsed document with the stored addresses and inserts only the difference, in
 * batches, leaving the list alone.
 */
#include "favorites/Favorites.h"

#include "favorites/Bookmarks.h"
#include "storage/Db.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>

TFavorites::TFavorites(TDb& db)
    : m_db(db)
{
}

bool TFavorites::Load()
{
    auto result = m_db.Query(QStringLiteral("SELECT id, fav_name, fav_url, ranking FROM qb_fav ORDER BY ranking, id ASC"));
    if (!result)
        return false;
    // Clearing waits until the query has succeeded; done earlier, a failed query would leave the
    // callers with an empty list.
    m_list.clear();
    m_list.reserve(result->RowCount());
    for (; !result->Eof(); result->Next()) {
        TFavInfo fav;
        fav.id = result->Text(QStringLiteral("id"));
        fav.fav_name = result->Text(QStringLiteral("fav_name"));
        fav.fav_url = result->Text(QStringLiteral("fav_url"));
        fav.ranking = result->Text(QStringLiteral("ranking"));
        m_list.push_back(fav);
    }
    return true;
}

bool TFavorites::Add(const QString& name, const QString& url, int ranking, QString* newId)
{
    const qint64 id = m_db.ExecuteInsert(
        QStringLiteral("INSERT INTO qb_fav (fav_name, fav_url, ranking) VALUES (?, ?, ?)"), { name, url, ranking });
    // Row id 0 stands for a failed insert; newId is then left unwritten.
    if (id == 0)
        return false;
    if (newId)
        *newId = QString::number(id);
    return true;
}

bool TFavorites::DeleteById(const QString& id)
{
    return m_db.Execute(QStringLiteral("DELETE FROM qb_fav WHERE id = ?"), { id });
}

bool TFavorites::DeleteByUrl(const QString& url)
{
    return m_db.Execute(QStringLiteral("DELETE FROM qb_fav WHERE fav_url = ?"), { url });
}

bool TFavorites::UpdateById(const QString& id, const QString& name, const QString& url)
{
    return m_db.Execute(QStringLiteral("UPDATE qb_fav SET fav_name = ?, fav_url = ? WHERE id = ?"), { name, url, id });
}

// The old address is the key, so rows that share it all receive the same name and new address.
bool TFavorites::UpdateByUrl(const QString& oldUrl, const QString& name, const QString& newUrl)
{
    return m_db.Execute(
        QStringLiteral("UPDATE qb_fav SET fav_name = ?, fav_url = ? WHERE fav_url = ?"), { name, newUrl, oldUrl });
}

bool TFavorites::ExistsUrl(const QString& url)
{
    auto result = m_db.Query(QStringLiteral("SELECT id FROM qb_fav WHERE fav_url = ?"), { url });
    return result && result->RowCount() > 0;
}

bool TFavorites::Reorder(const QStringList& idsInOrder)
{
    std::vector<SqlStatement> batch;
    batch.reserve(idsInOrder.size());
    // Rankings start at 1: the ids 7, 3, 9 are stored with rankings 1, 2, 3. The rankings in
    // m_list keep their old values until the next Load.
    for (int i = 0; i < idsInOrder.size(); ++i)
        batch.push_back({ QStringLiteral("UPDATE qb_fav SET ranking = ? WHERE id = ?"), { i + 1, idsInOrder.at(i) } });
    return m_db.ExecuteBatch(batch);
}

bool TFavorites::ExportBookmarks(const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).isSymLink())
        return false;
    Load();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = BookmarkFileText(m_list);
    // A short write counts as a failure; cancelling discards the temporary data, so a file already
    // at path stays as it was.
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool TFavorites::ImportBookmarks(const TBookmarkDocument& document, const ImportProgress& progress, int* added)
{
    if (added)
        *added = 0;
    // Only the database from here on: an import running on a worker does not depend on
    // this object living until it ends.
    TDb& db = m_db;
    // One read of the stored addresses instead of one query per anchor; the same exact,
    // case-sensitive match as ExistsUrl.
    auto stored = db.Query(QStringLiteral("SELECT fav_url FROM qb_fav"));
    if (!stored)
        return false;
    QSet<QString> known;
    known.reserve(stored->RowCount() + document.anchors.size());
    for (; !stored->Eof(); stored->Next())
        known.insert(stored->Text(QStringLiteral("fav_url")));
    stored.reset();

    const QString insert = QStringLiteral("INSERT INTO qb_fav (fav_name, fav_url, ranking) VALUES (?, ?, ?)");
    std::vector<SqlStatement> rows;
    for (const TBookmarkEntry& entry : document.anchors) {
        if (known.contains(entry.url))
            continue;
        // Remembering the address at once also drops duplicates within the document: the first
        // anchor wins and later ones are skipped.
        known.insert(entry.url);
        rows.push_back({ insert, { entry.name, entry.url, entry.ranking } });
    }

    const int total = static_cast<int>(rows.size());
    int done = 0;
    int storedRows = 0;
    // The total covers new addresses only. A refusal here ends the import before anything is
    // written.
    if (progress && !progress(0, total))
        return false;
    // Batches keep the database lock short, so the window's own queries are not held up.
    constexpr int kBatch = 1000;
    // With 2500 new rows the batches hold 1000, 1000 and 500, and progress sees 1000, 2000 and
    // 2500. done counts rows tried, including skipped ones, while storedRows counts successes.
    for (int first = 0; first < total; first += kBatch) {
        const int count = std::min(kBatch, total - first);
        const std::vector<SqlStatement> batch(rows.begin() + first, rows.begin() + first + count);
        if (db.ExecuteBatch(batch)) {
            storedRows += count;
        } else {
            // A row that cannot be stored is skipped; the others of its batch still are.
            for (const SqlStatement& row : batch)
                storedRows += db.Execute(row.sql, row.values) ? 1 : 0;
        }
        done += count;
        // Set before the callback, so a stopped import still reports what it stored.
        if (added)
            *added = storedRows;
        if (progress && !progress(done, total))
            return false;
    }
    return true;
}
