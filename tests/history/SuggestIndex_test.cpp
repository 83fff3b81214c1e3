/*
 * Compares the indexed Suggest() with SuggestFromTable(), which serves as the reference answer.
 * Rows are mostly written straight into the table, so the index has to notice changes that did not
 * pass through its own THistory object. The tests cover wildcard matching, many rows, changes made
 * over a second connection, and a switch to another database file.
 */
#include "history/History.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/TrickyTexts.h"

#include <gtest/gtest.h>

namespace {

class SuggestIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        ASSERT_TRUE(m_history.ClearAll());
    }

    void Store(const QStringList& urls)
    {
        std::vector<SqlStatement> batch;
        // Inserts directly instead of calling AddVisit(), which would keep one row per address and
        // day. The batch also makes storing thousands of rows practical.
        for (const QString& url : urls)
            batch.push_back({ "INSERT INTO qb_history (site_name, site_url, create_time, isclose) VALUES ('t', ?, 0, 0)", { url } });
        ASSERT_TRUE(m_db.ExecuteBatch(batch));
    }

    static QStringList Urls(const THistoryList& list)
    {
        QStringList urls;
        for (const THistoryInfo& row : list)
            urls << row.id + " " + row.site_url;
        return urls;
    }

    void ExpectSameAsTable(const QStringList& texts)
    {
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            const THistoryList fromTable = m_history.SuggestFromTable(text);
            const THistoryList indexed = m_history.Suggest(text);
            EXPECT_EQ(Urls(indexed), Urls(fromTable));
            // A size mismatch above does not end the test, so the loop stops at the shorter list
            // to keep both indexes valid.
            for (int i = 0; i < std::min(indexed.size(), fromTable.size()); ++i) {
                EXPECT_EQ(indexed[i].site_name, fromTable[i].site_name);
                EXPECT_EQ(indexed[i].create_time, fromTable[i].create_time);
            }
        }
    }

    TestDb m_file;
    TDb m_db;
    THistory m_history { m_db };
};

// The index must give exactly SQLite's LIKE answer: wildcards, ASCII-only case folding,
// "_" taking one whole character (also a four-byte one), backtracking after "%".
TEST_F(SuggestIndexTest, AnswersLikeTheTable)
{
    QStringList urls = { "http://a.example/abc", "http://b.example/a_c", "http://c.example/50%off",
        "http://d.example/50xoff", "http://E.Example/UPPER", "http://f.example/ac", "http://中文.cn/页面",
        "http://x.example/\U0001F600y", "http://x.example/\U0001F600\U0001F600y", "http://É.example/ÉÉ",
        "http://é.example/ß", "http://join.example/ab", "cd.example", "aaab", "abab", "mississippi", "" };
    for (const QString& t : TrickyTexts())
        urls << "http://h.example/" + t;
    Store(urls);
    QStringList texts = { "", "a", "A", "_", "%", "%%", "a_c", "A_C", "50%off", "upper", "中文", "中_", "_文",
        "/\U0001F600y", "/_y", "/__y", "É", "é", "e", "ß", "ss", "a%b", "ab%ab", "issi%ppi", "s_s_p", "%_%_%",
        "nothing", "abcd", "b.exam", "http://", "'", "\"", "O'Brien''s" };
    texts << TrickyTexts();
    ExpectSameAsTable(texts);
}

// Enough rows that the search runs over several blocks of addresses, with the matches
// spread thinly and some of them gone.
TEST_F(SuggestIndexTest, AnswersLikeTheTableOverManyRows)
{
    QStringList urls;
    for (int i = 0; i < 20000; ++i)
        urls << (i % 1500 == 0 ? QString("http://Needle%1.example/").arg(i) : QString("http://row%1.example/p").arg(i));
    Store(urls);
    // Each address that ends in "/p" is followed by one that starts with "http", so "p_http" would
    // match if the search ran across a one-character separator.
    ExpectSameAsTable({ "needle", "needle1", "row19999", "row1.", "w1234.e", "p_http" });
    // Removes the eight needles whose number starts with 1, among them the newest, 19500. Six are
    // left: 0, 3000, 4500, 6000, 7500 and 9000.
    ASSERT_TRUE(m_db.Execute("DELETE FROM qb_history WHERE site_url LIKE '%needle1%' OR site_url LIKE '%row1999%'"));
    ExpectSameAsTable({ "needle", "row199" });
}

TEST_F(SuggestIndexTest, EveryRowIsFoundByItsOwnText)
{
    const int rows = 5000;
    QStringList urls;
    for (int i = 0; i < rows; ++i)
        urls << QString("http://u%1.example/").arg(i);
    Store(urls);
    int missed = 0;
    for (int i = 0; i < rows; ++i) {
        // The "u" before the number and the dot after it make the text unique: "u7." finds neither
        // u17 nor u77.
        const THistoryList found = m_history.Suggest(QString("u%1.").arg(i));
        // Misses are counted rather than reported one by one, so a broken index does not print
        // thousands of failures.
        if (found.size() != 1 || found[0].site_url != urls[i])
            ++missed;
    }
    EXPECT_EQ(missed, 0);
}

TEST_F(SuggestIndexTest, RowsChangedBehindItsBackAreTakenIntoAccount)
{
    QStringList urls;
    for (int i = 0; i < 20; ++i)
        urls << QString("http://s%1.example/").arg(i);
    Store(urls);
    // Makes the index read the rows before the other connection changes them; otherwise there
    // would be nothing out of date to detect.
    ExpectSameAsTable({ "example" });

    // Another browser process deletes some of the newest rows and adds others.
    TDb other;
    ASSERT_TRUE(other.Open(m_file.Path()));
    // Three of the newest rows go, so the answer for "example" cannot just drop them: it has to be
    // filled up with older rows, down to s12 once the late row is added.
    ASSERT_TRUE(other.Execute("DELETE FROM qb_history WHERE site_url IN (?, ?, ?)",
        { "http://s19.example/", "http://s17.example/", "http://s16.example/" }));
    ASSERT_TRUE(other.Execute("INSERT INTO qb_history (site_name, site_url, create_time, isclose) VALUES ('t', ?, 0, 0)",
        { "http://late.example/" }));
    ExpectSameAsTable({ "example", "s1", "late", "s19" });

    ASSERT_TRUE(other.Execute("DELETE FROM qb_history"));
    ExpectSameAsTable({ "example" });
    // New rows after the table was emptied must be found, and none of the old ones may come back.
    Store({ "http://after.example/" });
    ExpectSameAsTable({ "example", "after" });
}

TEST_F(SuggestIndexTest, FollowsThisStoresOwnWrites)
{
    // A second THistory on the same database, with a fixed clock, does the adding, while m_history
    // does the searching and has to see those rows.
    THistory visits(m_db, [] { return QDateTime(QDate(2024, 5, 10), QTime(9, 0), Qt::LocalTime); });
    ASSERT_TRUE(visits.AddVisit({ {}, "A", "http://a.example/", 0, false }));
    ExpectSameAsTable({ "example" });
    ASSERT_TRUE(visits.AddVisit({ {}, "B", "http://b.example/", 0, false }));
    ASSERT_TRUE(m_history.DeleteById(m_history.Suggest("a.example").at(0).id));
    ExpectSameAsTable({ "example", "a.example" });
    ASSERT_TRUE(m_history.ClearAll());
    EXPECT_TRUE(m_history.Suggest("").isEmpty());
}

TEST_F(SuggestIndexTest, AnotherDatabaseFileStartsAFreshIndex)
{
    Store({ "http://first-file.example/" });
    ASSERT_EQ(m_history.Suggest("example").size(), 1);
    TestDb second;
    // The same TDb and THistory objects now work on another file. With ids starting alike, an id
    // alone cannot show that the rows are different ones.
    ASSERT_TRUE(m_db.Open(second.Path()));
    // Its ids start from the same counter as the first file's.
    Store({ "http://second-file.example/" });
    // "first" must find nothing here, since that address exists only in the earlier file.
    ExpectSameAsTable({ "example", "second", "first", "" });
    m_db.Close();
    // The index held matching rows a moment ago, but with the database closed they must not be
    // offered.
    EXPECT_TRUE(m_history.Suggest("example").isEmpty());
}

} // namespace
