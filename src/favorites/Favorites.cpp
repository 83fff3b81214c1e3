#include "favorites/Favorites.h"

#include "storage/Db.h"

TFavorites::TFavorites(TDb& db)
    : m_db(db)
{
}

bool TFavorites::Load()
{
    auto result = m_db.Query(QStringLiteral("SELECT id, fav_name, fav_url, ranking FROM qb_fav ORDER BY ranking, id ASC"));
    if (!result)
        return false;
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
    for (int i = 0; i < idsInOrder.size(); ++i)
        batch.push_back({ QStringLiteral("UPDATE qb_fav SET ranking = ? WHERE id = ?"), { i + 1, idsInOrder.at(i) } });
    return m_db.ExecuteBatch(batch);
}
