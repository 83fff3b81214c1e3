/*
 * Exercises the favorites store on a real database opened anew for each test. Changes go through
 * TFavorites straight to the database, while List() shows what the last successful Load() read, so
 * the tests reload through Listed() before they compare. Together they pin down the sort order,
 * exact matching of addresses, reordering as one unit and the behaviour on a closed database.
 */
#include "favorites/Favorites.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/TrickyTexts.h"

#include <gtest/gtest.h>

namespace {

class FavoritesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_db.Open(m_file.Path())); }

    // Gives the id of the new row, which later calls use to name it. Without a ranking the
    // favorite gets kNewRanking, seen as 65535 in the listings.
    QString Add(const QString& name, const QString& url, int ranking = TFavorites::kNewRanking)
    {
        QString id;
        EXPECT_TRUE(m_favorites.Add(name, url, ranking, &id));
        return id;
    }

    // Loads the store and gives "name:ranking" per favorite, in list order.
    QStringList Listed()
    {
        EXPECT_TRUE(m_favorites.Load());
        QStringList names;
        for (const TFavInfo& fav : m_favorites.List())
            names << fav.fav_name + ":" + fav.ranking;
        return names;
    }

    TestDb m_file;
    TDb m_db;
    // Refers to m_db and so must stay declared after it.
    TFavorites m_favorites { m_db };
};

TEST_F(FavoritesTest, ListedByRankingThenId)
{
    const QString b = Add("b", "http://b.example/");
    const QString a = Add("a", "http://a.example/");
    Add("ranked", "http://r.example/", 7);
    EXPECT_GT(b.toLongLong(), 65) << "ids continue above the delivered counter";
    // Rankings compare as numbers: as text, "7" would sort behind "65535". The two equal rankings
    // fall back to the id, so b, added first, comes before a.
    EXPECT_EQ(Listed(), QStringList({ "ranked:7", "b:65535", "a:65535" }));
    const TFavInfo& first = m_favorites.List().at(1);
    EXPECT_EQ(first.id, b);
    EXPECT_EQ(first.fav_url, "http://b.example/");
    EXPECT_EQ(first.image_index, 0);
    EXPECT_GT(a.toLongLong(), b.toLongLong());
}

TEST_F(FavoritesTest, DeleteByUrlRemovesEveryCopyDeleteByIdOnlyOne)
{
    const QString first = Add("x1", "http://x.example/");
    Add("x2", "http://x.example/");
    Add("y", "http://y.example/");
    Add("X upper", "http://X.example/");
    ASSERT_TRUE(m_favorites.DeleteByUrl("http://x.example/"));
    // The entry with the capital X survives, so deletion matches the address case-sensitively.
    EXPECT_EQ(Listed(), QStringList({ "y:65535", "X upper:65535" }));

    const QString z1 = Add("z1", "http://z.example/");
    Add("z2", "http://z.example/");
    ASSERT_TRUE(m_favorites.DeleteById(z1));
    EXPECT_EQ(Listed(), QStringList({ "y:65535", "X upper:65535", "z2:65535" }));
    EXPECT_TRUE(m_favorites.DeleteById(first)) << "deleting a row that is gone is not a failure";
}

TEST_F(FavoritesTest, ExistsUrlIsExactTextEquality)
{
    Add("a", "http://Example.com/Path");
    struct Case {
        const char* url;
        bool exists;
    };
    // The last row would match if the address were used as a LIKE pattern, where % stands for any
    // text; the second would too, as SQLite's LIKE ignores ASCII case.
    const Case cases[] = {
        { "http://Example.com/Path", true },
        { "http://example.com/path", false },
        { "http://Example.com/Path/", false },
        { "http://Example.com/%", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_favorites.ExistsUrl(c.url), c.exists) << c.url;
}

TEST_F(FavoritesTest, UpdatesChangeNameAndAddress)
{
    const QString id = Add("one", "http://one.example/");
    Add("dup1", "http://dup.example/");
    Add("dup2", "http://dup.example/");
    ASSERT_TRUE(m_favorites.UpdateById(id, "uno", "http://uno.example/"));
    // One call changes both rows that share the address. Their ids and rankings stay, so they keep
    // their places in the list.
    ASSERT_TRUE(m_favorites.UpdateByUrl("http://dup.example/", "same", "http://same.example/"));
    EXPECT_EQ(Listed(), QStringList({ "uno:65535", "same:65535", "same:65535" }));
    EXPECT_FALSE(m_favorites.ExistsUrl("http://dup.example/"));
    EXPECT_EQ(m_favorites.List().at(2).fav_url, "http://same.example/");
}

TEST_F(FavoritesTest, ReorderNumbersTheRankingsFromOne)
{
    const QString a = Add("a", "http://a.example/");
    const QString b = Add("b", "http://b.example/");
    const QString c = Add("c", "http://c.example/");
    // Position in the given list becomes the ranking, counted from 1: c gets 1, a gets 2 and b
    // gets 3.
    ASSERT_TRUE(m_favorites.Reorder({ c, a, b }));
    EXPECT_EQ(Listed(), QStringList({ "c:1", "a:2", "b:3" }));
    // A new favorite goes behind every ranked one.
    Add("new", "http://new.example/");
    EXPECT_EQ(Listed().last(), "new:65535");
}

TEST_F(FavoritesTest, ReorderIsAllOrNothing)
{
    const QString a = Add("a", "http://a.example/");
    const QString b = Add("b", "http://b.example/");
    const QString c = Add("c", "http://c.example/");
    // The last update of the batch is refused.
    ASSERT_TRUE(m_db.Execute("CREATE TRIGGER refuse BEFORE UPDATE OF ranking ON qb_fav WHEN NEW.id = " + a
        + " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The trigger refuses only a, which comes last, so c and b have been updated by then. All
    // three must return to 65535, which puts them back in id order.
    EXPECT_FALSE(m_favorites.Reorder({ c, b, a }));
    EXPECT_EQ(Listed(), QStringList({ "a:65535", "b:65535", "c:65535" }));
}

TEST_F(FavoritesTest, FailedLoadKeepsTheList)
{
    Add("a", "http://a.example/");
    ASSERT_EQ(Listed().size(), 1);
    m_db.Close();
    // Load() is called directly because Listed() expects it to succeed. The entry read before the
    // close must still be there.
    EXPECT_FALSE(m_favorites.Load());
    EXPECT_EQ(m_favorites.List().size(), 1);
    EXPECT_FALSE(m_favorites.Add("b", "http://b.example/"));
    // The row exists, but the query cannot run: false means either "not found" or "could not ask".
    EXPECT_FALSE(m_favorites.ExistsUrl("http://a.example/"));
    // Even an empty order, with no row to update, reports failure on a closed database.
    EXPECT_FALSE(m_favorites.Reorder({}));
}

TEST_F(FavoritesTest, TrickyTextsAreStoredMatchedAndDeletedUnchanged)
{
    for (const QString& text : TrickyTexts()) {
        SCOPED_TRACE(text.toStdString());
        const QString url = "http://h.example/" + text;
        const QString id = Add(text, url);
        ASSERT_TRUE(m_favorites.Load());
        // Exactly one row each round, because the round before deleted its own; a text that failed
        // to match on deletion would show up here.
        ASSERT_EQ(m_favorites.List().size(), 1);
        EXPECT_EQ(m_favorites.List().at(0).fav_name, text);
        EXPECT_EQ(m_favorites.List().at(0).fav_url, url);
        EXPECT_EQ(m_favorites.List().at(0).id, id);
        EXPECT_TRUE(m_favorites.ExistsUrl(url));
        ASSERT_TRUE(m_favorites.DeleteByUrl(url));
        EXPECT_FALSE(m_favorites.ExistsUrl(url));
    }
}

} // namespace
