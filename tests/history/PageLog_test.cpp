/*
 * Tests the saved list of open pages, which is written as a batch and read back in the order it
 * was saved. Stored() reduces the log to its addresses and Pages() builds the input, so the tests
 * compare plain string lists. Each test starts with an empty log on its own fixture.
 */
#include "history/PageLog.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/TrickyTexts.h"

#include <gtest/gtest.h>

namespace {

class PageLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        ASSERT_TRUE(m_log.Clear());
    }

    QStringList Stored()
    {
        QStringList urls;
        for (const TPageInfo& page : m_log.ListUrls())
            urls << page.url;
        return urls;
    }

    static TPageList Pages(const QStringList& urls)
    {
        TPageList pages;
        for (const QString& url : urls)
            pages.push_back({ url });
        return pages;
    }

    TestDb m_file;
    TDb m_db;
    // Works on m_db, so it is declared after it and destroyed before it.
    TPageLog m_log { m_db };
};

TEST_F(PageLogTest, PagesComeBackInTheOrderTheyWereSaved)
{
    // The addresses are out of alphabetical order, so a list sorted by address would fail the
    // comparison.
    QStringList urls = { "http://z.example/", "http://a.example/", "http://m.example/" };
    urls << TrickyTexts();
    ASSERT_TRUE(m_log.SavePages(Pages(urls)));
    EXPECT_EQ(Stored(), urls);
    EXPECT_EQ(m_log.Count(), urls.size());
}

TEST_F(PageLogTest, EmptyListWritesNothing)
{
    ASSERT_TRUE(m_log.SavePages(Pages({ "http://kept.example/" })));
    // An empty list is reported as false and leaves the earlier page in place; it does not clear
    // the log.
    EXPECT_FALSE(m_log.SavePages({}));
    EXPECT_EQ(Stored(), QStringList { "http://kept.example/" });
}

TEST_F(PageLogTest, SaveIsOneBatch)
{
    // The trigger aborts the insert of one particular address. It is third in the list, so two
    // inserts have already succeeded and must be rolled back for the count to be 0.
    ASSERT_TRUE(m_db.Execute("CREATE TRIGGER refuse BEFORE INSERT ON qb_page_log WHEN NEW.url = 'http://bad.example/' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_FALSE(m_log.SavePages(Pages({ "http://a.example/", "http://b.example/", "http://bad.example/" })));
    EXPECT_EQ(m_log.Count(), 0);
}

TEST_F(PageLogTest, ExitReplacesTheLogWithTheWebPagesInTabOrder)
{
    struct Case {
        const char* what;
        QStringList tabs;
        QStringList stored;
    };
    const Case cases[] = {
        { "only blank tabs", { "about:blank", "ABOUT:Blank", "" }, {} },
        { "blank tabs between pages", { "http://b.example/", "about:blank", "http://a.example/" },
            { "http://b.example/", "http://a.example/" } },
        { "no tabs", {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts a page in the log before each case, so a case that expects nothing passes only if
        // the old content was really removed.
        ASSERT_TRUE(m_log.SavePages(Pages({ "http://previous-run.example/" })));
        // Unlike SavePages(), this succeeds with no pages to store, because clearing the log is
        // then the whole job.
        EXPECT_TRUE(m_log.ReplaceWithOpenPages(c.tabs));
        EXPECT_EQ(Stored(), c.stored);
        EXPECT_EQ(m_log.Count(), c.stored.size());
    }
}

TEST_F(PageLogTest, WithoutADatabaseNothingIsOffered)
{
    m_db.Close();
    EXPECT_EQ(m_log.Count(), 0);
    EXPECT_TRUE(m_log.ListUrls().isEmpty());
    EXPECT_FALSE(m_log.SavePages(Pages({ "http://a.example/" })));
    EXPECT_FALSE(m_log.Clear());
    EXPECT_FALSE(m_log.ReplaceWithOpenPages({ "http://a.example/" }));
}

} // namespace
