/*
 * Exercises TDb against real SQLite files: opening, queries, single writes, batches and generated
 * ids. Failures are expected to show in return values, namely a null result, false or an id of 0,
 * and the tests check that the database still works after a failed write. Several expected
 * numbers, such as the next ids and the row counts, come from the contents of the file that TestDb
 * supplies, so changing that file means changing them too.
 */
#include "storage/Db.h"
#include "support/TestDb.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <thread>
#include <vector>

namespace {

class DbTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_db.Open(m_file.Path())); }

    qint64 Count(const QString& table)
    {
        // The table name is joined into the text because SQL placeholders can stand for values but
        // not for identifiers. Pass only fixed names here.
        auto r = m_db.Query("SELECT COUNT(id) AS n FROM " + table);
        return r ? r->Int("n") : -1;
    }

    TestDb m_file;
    TDb m_db;
};

TEST_F(DbTest, MissingFileLeavesEveryCallEmptyOrFalse)
{
    QTemporaryDir dir;
    TDb db;
    EXPECT_FALSE(db.Open(dir.path() + "/nothing.dat"));
    // SQLite can create a missing file when it opens one, so the test also makes sure that the
    // failed Open() left nothing on disk.
    EXPECT_FALSE(QFile::exists(dir.path() + "/nothing.dat"));
    EXPECT_EQ(db.Query("SELECT 1"), nullptr);
    EXPECT_FALSE(db.Execute("UPDATE qb_config SET cfg_value = '1'"));
    EXPECT_FALSE(db.ExecuteBatch({ { "SELECT 1", {} } }));
    EXPECT_EQ(db.LastInsertId(), 0);
}

TEST_F(DbTest, FileThatIsNotADatabaseIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/junk.dat";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The block is long enough to hold a full SQLite header, so the refusal rests on the content
    // and not on a short file.
    f.write(QByteArray(4096, 'x'));
    f.close();
    TDb db;
    EXPECT_FALSE(db.Open(path));
    EXPECT_EQ(db.Query("SELECT 1"), nullptr);
}

TEST_F(DbTest, ReadOnlyFileReadsButWritesFail)
{
    // The connection is closed first so that the later Open() meets the file with its new
    // permissions.
    m_db.Close();
    QFile::setPermissions(m_file.Path(), QFile::ReadOwner);
    // A user such as root can write despite the permissions, which would make the last check
    // meaningless. Append mode keeps this probe from truncating the database.
    if (QFile(m_file.Path()).open(QIODevice::WriteOnly | QIODevice::Append))
        GTEST_SKIP() << "running with rights that ignore file permissions";
    ASSERT_TRUE(m_db.Open(m_file.Path()));
    EXPECT_NE(m_db.Query("SELECT cfg_value FROM qb_config"), nullptr);
    EXPECT_FALSE(m_db.Execute("INSERT INTO qb_page_log (url) VALUES (?)", { "http://a/" }));
}

TEST_F(DbTest, EmptyStatementYieldsNothing)
{
    EXPECT_EQ(m_db.Query(""), nullptr);
    EXPECT_EQ(m_db.Query("   "), nullptr);
    EXPECT_FALSE(m_db.Execute(""));
    EXPECT_FALSE(m_db.ExecuteBatch({}));
}

TEST_F(DbTest, CountOverEmptyTableIsZero)
{
    EXPECT_EQ(Count("qb_fav"), 0);
}

TEST_F(DbTest, InsertIdsContinueAboveTheDeliveredCounters)
{
    ASSERT_TRUE(m_db.Execute("INSERT INTO qb_fav (fav_name, fav_url, ranking) VALUES (?, ?, ?)", { "a", "http://a/", 65535 }));
    // The table holds no rows, yet the first id is 66 and not 1: numbering goes on from the
    // counter stored in the file, so ids used earlier do not come back.
    EXPECT_EQ(m_db.LastInsertId(), 66);
    EXPECT_EQ(m_db.ExecuteInsert("INSERT INTO qb_page_log (url) VALUES (?)", { "http://b/" }), 5032);
    EXPECT_EQ(m_db.ExecuteInsert("INSERT INTO qb_history (site_name, site_url, create_time, isclose) VALUES (?, ?, ?, ?)",
                  { "t", "u", 1, 0 }),
        15294);
    EXPECT_EQ(m_db.ExecuteInsert("INSERT INTO qb_download (file_name, url, position, total_size, finished, create_time) "
                                 "VALUES (?, ?, ?, ?, ?, ?)",
                  { "f", "u", 0, 0, 0, 0 }),
        215);
}

TEST_F(DbTest, BatchWhoseThirdStatementFailsLeavesNothing)
{
    const QString insert = "INSERT INTO qb_page_log (url) VALUES (?)";
    // The first two inserts are valid on their own. A count of 0 afterwards shows that they were
    // undone together with the failing third one.
    EXPECT_FALSE(m_db.ExecuteBatch({ { insert, { "one" } }, { insert, { "two" } }, { "INSERT INTO no_such_table VALUES (1)", {} } }));
    EXPECT_EQ(Count("qb_page_log"), 0);
    EXPECT_TRUE(m_db.ExecuteBatch({ { insert, { "one" } }, { insert, { "two" } } }));
    EXPECT_EQ(Count("qb_page_log"), 2);
}

TEST_F(DbTest, FailedStatementRollsBackAndLaterWritesWork)
{
    // Key 1 already has a row, so this insert breaks the uniqueness of cfg_key. The update after
    // it would fail if the error left a transaction open.
    EXPECT_FALSE(m_db.Execute("INSERT INTO qb_config (cfg_key, cfg_value) VALUES (?, ?)", { 1, "dup" }));
    EXPECT_TRUE(m_db.Execute("UPDATE qb_config SET cfg_value = ? WHERE cfg_key = ?", { "3", 1 }));
}

TEST_F(DbTest, TextRoundTripsUnchanged)
{
    // The samples hold quotes, LIKE wildcards, text outside ASCII, a character beyond 16 bits and
    // an SQL fragment. They must come back unchanged because they travel as bound values and are
    // not part of the statement.
    const QStringList samples = { "it's \"quoted\"", "100% _under_", "中文标题", "emoji 😀 ✓", "'; DROP TABLE qb_fav; --" };
    for (const QString& s : samples) {
        const qint64 id = m_db.ExecuteInsert("INSERT INTO qb_fav (fav_name, fav_url, ranking) VALUES (?, ?, ?)", { s, s, 1 });
        ASSERT_GT(id, 0);
        auto r = m_db.Query("SELECT fav_name, fav_url, ranking FROM qb_fav WHERE id = ?", { id });
        ASSERT_TRUE(r);
        ASSERT_EQ(r->RowCount(), 1);
        // The column was selected in lower case, so this also checks that field names are matched
        // without regard to case.
        EXPECT_EQ(r->Text("FAV_NAME"), s);
        EXPECT_EQ(r->Text("fav_url"), s);
        EXPECT_EQ(r->Text("ranking"), "1"); // integers read as text give their digits
    }
    EXPECT_EQ(Count("qb_fav"), samples.size());
}

TEST_F(DbTest, ResultCursorWalksRowsAndNullReadsEmpty)
{
    auto r = m_db.Query("SELECT cfg_key, NULL AS empty_field FROM qb_config ORDER BY cfg_key");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->RowCount(), 14);
    int expected = 1;
    // The keys must run from 1 to 14 without a gap, since expected grows by one for each row.
    for (; !r->Eof(); r->Next())
        EXPECT_EQ(r->Int("cfg_key"), expected++);
    // The loop left the cursor past the last row, so it has to return to a row before fields are
    // read.
    r->First();
    EXPECT_EQ(r->Text("empty_field"), "");
    EXPECT_EQ(r->Int("empty_field"), 0);
    EXPECT_EQ(r->Text("no_such_column"), "");
}

TEST_F(DbTest, ConcurrentWritersEachGetTheirOwnId)
{
    constexpr int kThreads = 8;
    constexpr int kRows = 40;
    std::vector<std::vector<qint64>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop variable changes while the threads run. Each
        // thread appends only to its own ids[t], and the outer vector already has its full size,
        // so the lists need no lock; only m_db is shared.
        threads.emplace_back([this, t, &ids] {
            for (int i = 0; i < kRows; ++i)
                ids[t].push_back(m_db.ExecuteInsert("INSERT INTO qb_page_log (url) VALUES (?)", { QString("t%1-%2").arg(t).arg(i) }));
        });
    }
    // The lists may be read only after all threads have ended.
    for (auto& th : threads)
        th.join();
    QSet<qint64> all;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kRows; ++i) {
            auto r = m_db.Query("SELECT url FROM qb_page_log WHERE id = ?", { ids[t][i] });
            ASSERT_TRUE(r && r->RowCount() == 1);
            // The text names the thread and the row, so an id handed to the wrong writer shows up
            // as a different url.
            EXPECT_EQ(r->Text("url"), QString("t%1-%2").arg(t).arg(i));
            all.insert(ids[t][i]);
        }
    }
    // A set drops duplicates, so 8 * 40 = 320 entries mean that no id was given out twice.
    EXPECT_EQ(all.size(), kThreads * kRows);
}

TEST_F(DbTest, DeliveredFileHasTheDeclaredShape)
{
    auto pageSize = m_db.Query("PRAGMA page_size");
    ASSERT_TRUE(pageSize);
    EXPECT_EQ(pageSize->Int("page_size"), 1024);
    auto encoding = m_db.Query("PRAGMA encoding");
    ASSERT_TRUE(encoding);
    EXPECT_EQ(encoding->Text("encoding"), "UTF-8");
    // In LIKE an underscore matches any character, so it is escaped to demand a real one after qb.
    // The doubled backslashes are C++ escapes; SQLite sees a single one.
    auto tables = m_db.Query("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'qb\\_%' ESCAPE '\\' ORDER BY name");
    ASSERT_TRUE(tables);
    QStringList names;
    for (; !tables->Eof(); tables->Next())
        names << tables->Text("name");
    EXPECT_EQ(names, QStringList({ "qb_config", "qb_domain_kernel", "qb_download", "qb_fav", "qb_history", "qb_page_log" }));
    auto kernel = m_db.Query("SELECT domain, kernel FROM qb_domain_kernel");
    ASSERT_TRUE(kernel);
    EXPECT_EQ(kernel->RowCount(), 1);
    EXPECT_EQ(kernel->Int("kernel"), 0);
}

} // namespace
