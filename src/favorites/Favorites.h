#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class TDb;
struct TBookmarkDocument;

// One favorite. id and ranking travel as decimal text; image_index is the icon in the main
// window's favorites image list and is not stored.
struct TFavInfo {
    QString id;
    QString fav_name;
    QString fav_url;
    QString ranking;
    int image_index = 0;
};

using TFavList = QVector<TFavInfo>;

// The stored favorites (qb_fav) and an in-memory copy in display order: ranking, then id.
// Writes go straight to the database and never touch the copy; the callers patch it or
// Load it again.
class TFavorites {
public:
    // A new favorite sorts after every ranked one and, among the unranked, by creation.
    static constexpr int kNewRanking = 65535;

    explicit TFavorites(TDb& db);

    // Replaces the list with the table's rows; leaves it as it was when the query fails.
    bool Load();

    // The display list: the bar and the menu find favorites by position in it.
    TFavList& List() { return m_list; }
    const TFavList& List() const { return m_list; }

    // newId, when given, receives the new row's id, read together with the insert.
    bool Add(const QString& name, const QString& url, int ranking = kNewRanking, QString* newId = nullptr);
    bool DeleteById(const QString& id);
    // Every row with exactly this address, case included.
    bool DeleteByUrl(const QString& url);
    bool UpdateById(const QString& id, const QString& name, const QString& url);
    bool UpdateByUrl(const QString& oldUrl, const QString& name, const QString& newUrl);
    bool ExistsUrl(const QString& url);
    // Rankings 1, 2, 3 ... for the ids in their new order, all written or none.
    bool Reorder(const QStringList& idsInOrder);

    // Loads the list again and writes it to a bookmark file (UTF-8). Refuses a symbolic
    // link; the file is replaced only once the new one is complete.
    bool ExportBookmarks(const QString& path);

    // Called after each batch with the rows stored so far and the rows to store; false
    // stops the import (the rows already stored stay).
    using ImportProgress = std::function<bool(int done, int total)>;
    // Stores every anchor of the document whose address is not stored yet, in document
    // order, in a few transactions. Touches only the database, never the list, so it may
    // run on a worker thread while the window stays responsive. added, when given,
    // receives the number of new rows.
    bool ImportBookmarks(const TBookmarkDocument& document, const ImportProgress& progress = {}, int* added = nullptr);

private:
    TDb& m_db;
    TFavList m_list;
};
