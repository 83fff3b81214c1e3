/*
 * Tests the visit history and the reopening of closed tabs against a real database file. Visit()
 * sets the fixture's clock and then adds a visit, so each test decides which local day and second
 * a row belongs to. Results are read back through the history's own queries or, with Rows(),
 * straight from the table. The closed-tab tests put TClosedTabs on top of the same history and
 * must call Refresh() after a close to have it offered next.
 */
#include "history/ClosedTabs.h"
#include "history/History.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/TrickyTexts.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// Times are local because the one-row-per-day rule follows the local calendar day. Day numbers are
// days of May 2024.
QDateTime Local(int day, int h, int m, int s = 0)
{
    return QDateTime(QDate(2024, 5, day), QTime(h, m, s), Qt::LocalTime);
}

struct StoredRow {
    QString name;
    QString url;
    qint64 time;
    qint64 closed;
};

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        // Empties the table, so row counts and indexes in the tests start from zero.
        ASSERT_TRUE(m_history.ClearAll());
    }

    bool Visit(const QDateTime& at, const QString& name, const QString& url, bool closed = false)
    {
        m_now = at;
        // The id is left empty and the time is 0; the stored time comes from the clock set on the
        // line before, as the checks on create_time show.
        return m_history.AddVisit({ {}, name, url, 0, closed });
    }

    // Reads the table directly, oldest id first, to see columns and rows that the history's
    // queries may filter or reorder. A failed query gives an empty list, like an empty table.
    std::vector<StoredRow> Rows()
    {
        std::vector<StoredRow> rows;
        auto r = m_db.Query("SELECT * FROM qb_history ORDER BY id");
        for (; r && !r->Eof(); r->Next())
            rows.push_back({ r->Text("site_name"), r->Text("site_url"), r->Int("create_time"), r->Int("isclose") });
        return rows;
    }

    static QStringList Urls(const THistoryList& list)
    {
        QStringList urls;
        for (const THistoryInfo& row : list)
            urls << row.site_url;
        return urls;
    }

    TestDb m_file;
    TDb m_db;
    // Declared before m_history, whose clock reads it through this. The lambda returns the value
    // at the time of each call, so changing m_now is enough to move the clock.
    QDateTime m_now = Local(10, 12, 0);
    THistory m_history { m_db, [this] { return m_now; } };
};

TEST_F(HistoryTest, OneRowPerAddressAndLocalDay)
{
    struct Case {
        const char* what;
        QDateTime first;
        QDateTime second;
        size_t rows;
    };
    const Case cases[] = {
        { "same day, first and last second", Local(10, 0, 0, 0), Local(10, 23, 59, 59), 1 },
        { "just after local midnight", Local(10, 23, 59, 59), Local(11, 0, 0, 0), 2 },
        { "a week later", Local(3, 9, 0), Local(10, 9, 0), 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_history.ClearAll());
        // The first title event of a page often carries its address.
        ASSERT_TRUE(Visit(c.first, "http://a.example/", "http://a.example/"));
        ASSERT_TRUE(Visit(c.second, "Real title", "http://a.example/"));
        const auto rows = Rows();
        // ASSERT, because front() and back() below are undefined on an empty vector.
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(rows.back().time, c.second.toSecsSinceEpoch());
        // A second visit on the same day moves the row's time forward but keeps its first name. On
        // another day it makes a new row with the new title, and the older row keeps its time.
        EXPECT_EQ(rows.back().name, c.rows == 1 ? "http://a.example/" : "Real title");
        EXPECT_EQ(rows.front().time, c.rows == 1 ? c.second.toSecsSinceEpoch() : c.first.toSecsSinceEpoch());
    }
}

// A zone whose clocks jump from 00:00 to 01:00 when daylight saving starts: that day must
// not begin an hour early, in the evening before.
TEST_F(HistoryTest, DayWithoutMidnightStartsAtItsFirstHour)
{
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "America/Santiago");
    tzset();
    const QDateTime evening(QDate(2023, 9, 2), QTime(23, 30), Qt::LocalTime);
    const QDateTime morning(QDate(2023, 9, 3), QTime(1, 30), Qt::LocalTime);
    // From 23:30 to 01:30 the wall clock advances two hours, but with the jump only one hour
    // passes: 30 minutes before it and 30 after, or 3600 seconds. Without the zone's rules the
    // difference is not 3600.
    const bool zoneKnown = morning.toSecsSinceEpoch() - evening.toSecsSinceEpoch() == 3600;
    // Results are kept and checked only after the old zone is back, because a failing ASSERT would
    // return at once and leave the zone changed for later tests.
    const bool first = Visit(evening, "t", "http://a.example/");
    const bool second = Visit(morning, "t", "http://a.example/");
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    // The C library picks up the changed TZ variable here, so it is needed after restoring as well
    // as after setting.
    tzset();
    if (!zoneKnown)
        GTEST_SKIP() << "time zone data for America/Santiago is missing";
    ASSERT_TRUE(first && second);
    // If the day were taken to begin at 23:00 the evening before, both visits would fall on one
    // day and share a row.
    EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(HistoryTest, OtherAddressesOfTheDayAreNotTouched)
{
    ASSERT_TRUE(Visit(Local(10, 9, 0), "A", "http://a.example/"));
    ASSERT_TRUE(Visit(Local(10, 9, 5), "B", "http://a.example/b"));
    ASSERT_TRUE(Visit(Local(10, 9, 10), "A again", "http://a.example/"));
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The visit at 9:10 must update only the row with its own address; B keeps 9:05.
    EXPECT_EQ(rows[1].time, Local(10, 9, 5).toSecsSinceEpoch());
}

TEST_F(HistoryTest, ClosedRowTurnsBackIntoAVisitWhenTheAddressComesBack)
{
    ASSERT_TRUE(Visit(Local(10, 9, 0), "Page", "http://a.example/"));
    ASSERT_TRUE(Visit(Local(10, 9, 5), "Tab caption", "http://a.example/", true));
    // Closing the tab reuses the day's row and sets its flag instead of adding a second row.
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows()[0].closed, 1);
    EXPECT_EQ(Urls(m_history.ListClosed()), QStringList { "http://a.example/" });

    ASSERT_TRUE(Visit(Local(10, 9, 10), "Page", "http://a.example/"));
    EXPECT_EQ(Rows()[0].closed, 0);
    EXPECT_TRUE(m_history.ListClosed().isEmpty());
}

TEST_F(HistoryTest, ClosingAPageWithoutAddressWritesItsCaption)
{
    // An empty address is accepted for a closed page, and the caption is then the only thing that
    // identifies it.
    ASSERT_TRUE(Visit(Local(10, 9, 0), "选项设置", "", true));
    const auto closed = m_history.ListClosed();
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0].site_name, "选项设置");
    EXPECT_EQ(closed[0].site_url, "");
}

TEST_F(HistoryTest, SuggestKeepsLikeWildcardsAndIgnoresAsciiCase)
{
    // The last address, ending in "ac", has no character between a and c, so "a_c" must not find
    // it. "50%off" also finds "50xoff", because % stands for any run of characters.
    const QStringList stored = { "http://a.example/abc", "http://b.example/a_c", "http://c.example/50%off",
        "http://d.example/50xoff", "http://E.Example/UPPER", "http://f.example/ac" };
    for (const QString& url : stored)
        ASSERT_TRUE(Visit(Local(10, 9, 0), "t", url));
    struct Case {
        const char* text;
        QStringList expected; // newest first
    };
    const Case cases[] = {
        { "a_c", { "http://b.example/a_c", "http://a.example/abc" } },
        { "50%off", { "http://d.example/50xoff", "http://c.example/50%off" } },
        { "upper", { "http://E.Example/UPPER" } },
        { "nothing-like-this", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Urls(m_history.Suggest(c.text)), c.expected);
    }
}

TEST_F(HistoryTest, SuggestGivesTheSixNewestRowsById)
{
    // Eight matching rows for a limit of six, followed by a newer row that does not match and must
    // not use up a place.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(Visit(Local(10, 9, i), "t", QString("http://s%1.example/").arg(i)));
    ASSERT_TRUE(Visit(Local(10, 9, 30), "t", "http://other.test/"));
    // A later visit refreshes the time of row 0 but does not make it newer by id.
    ASSERT_TRUE(Visit(Local(10, 10, 0), "t", "http://s0.example/"));
    const auto rows = m_history.Suggest(".example");
    EXPECT_EQ(Urls(rows),
        QStringList({ "http://s7.example/", "http://s6.example/", "http://s5.example/", "http://s4.example/",
            "http://s3.example/", "http://s2.example/" }));
    // s7 comes first with its own time of 9:07, although s0 was visited later, at 10:00. The order
    // follows the id, not the time.
    EXPECT_EQ(rows[0].create_time, Local(10, 9, 7).toSecsSinceEpoch());
    EXPECT_GT(rows[0].id.toLongLong(), rows[1].id.toLongLong());
}

TEST_F(HistoryTest, ListRangeIncludesBothEndsNewestFirst)
{
    for (int minute : { 10, 20, 30, 40 })
        ASSERT_TRUE(Visit(Local(10, 9, minute), "t", QString("http://m%1.example/").arg(minute)));
    const qint64 from = Local(10, 9, 20).toSecsSinceEpoch();
    const qint64 to = Local(10, 9, 30).toSecsSinceEpoch();
    EXPECT_EQ(Urls(m_history.ListRange(from, to)), QStringList({ "http://m30.example/", "http://m20.example/" }));
    // Narrowing the range by one second at each end drops both rows, which shows that the limits
    // themselves are included.
    EXPECT_TRUE(m_history.ListRange(from + 1, to - 1).isEmpty());
}

TEST_F(HistoryTest, DeleteByIdRemovesOnlyThatRow)
{
    ASSERT_TRUE(Visit(Local(10, 9, 0), "A", "http://a.example/"));
    ASSERT_TRUE(Visit(Local(10, 9, 1), "B", "http://b.example/"));
    const auto rows = m_history.Suggest("a.example");
    ASSERT_EQ(rows.size(), 1);
    EXPECT_GT(rows[0].id.toLongLong(), 15293) << "ids continue above the delivered counter";
    ASSERT_TRUE(m_history.DeleteById(rows[0].id));
    EXPECT_EQ(Urls(m_history.Suggest("")), QStringList { "http://b.example/" });
    ASSERT_TRUE(m_history.ClearAll());
    EXPECT_TRUE(Rows().empty());
}

TEST_F(HistoryTest, TrickyTextsAreStoredAndFoundUnchanged)
{
    for (const QString& text : TrickyTexts()) {
        SCOPED_TRACE(text.toStdString());
        const QString url = "http://h.example/" + text;
        // The same awkward text serves as title, as the end of the address and as the search text,
        // so a quoting mistake in any of the three shows up.
        ASSERT_TRUE(Visit(Local(10, 9, 0), text, url));
        ASSERT_TRUE(Visit(Local(10, 9, 1), "second", url));
        const auto found = m_history.Suggest(text);
        ASSERT_FALSE(found.isEmpty());
        EXPECT_EQ(found[0].site_url, url);
        // The second visit that day keeps the first title, so the text must still be there rather
        // than "second".
        EXPECT_EQ(found[0].site_name, text);
        EXPECT_EQ(m_history.ListRange(0, Local(10, 9, 1).toSecsSinceEpoch()).size(), 1);
        ASSERT_TRUE(m_history.ClearAll());
    }
}

TEST_F(HistoryTest, WithoutADatabaseEverythingFailsQuietly)
{
    m_db.Close();
    EXPECT_FALSE(Visit(Local(10, 9, 0), "A", "http://a.example/"));
    EXPECT_FALSE(m_history.DeleteById("1"));
    EXPECT_FALSE(m_history.ClearAll());
    EXPECT_TRUE(m_history.Suggest("a").isEmpty());
    // 1LL << 40 is an upper limit far above any time used here, so only the closed database can
    // make the list empty.
    EXPECT_TRUE(m_history.ListRange(0, 1LL << 40).isEmpty());
    EXPECT_TRUE(m_history.ListClosed().isEmpty());
}

TEST_F(HistoryTest, ReopenWalksBackThroughClosedPagesThenStops)
{
    const QStringList pages = { "http://one.example/", "http://two.example/", "http://three.example/" };
    for (int i = 0; i < pages.size(); ++i)
        ASSERT_TRUE(Visit(Local(10, 9, i), "t", pages[i], true));

    // No tab closed in this run yet: the first use reads the rows of earlier runs.
    TClosedTabs reopen(m_history);
    EXPECT_EQ(reopen.Next(), std::optional<QString>("http://three.example/"));
    EXPECT_EQ(reopen.Next(), std::optional<QString>("http://two.example/"));
    EXPECT_EQ(reopen.Next(), std::optional<QString>("http://one.example/"));
    // The end of the list is reported as nullopt; it does not start again from the newest page.
    EXPECT_EQ(reopen.Next(), std::nullopt);

    ASSERT_TRUE(Visit(Local(10, 9, 10), "t", "http://four.example/", true));
    reopen.Refresh();
    EXPECT_EQ(reopen.Next(), std::optional<QString>("http://four.example/"));
    // Refresh() goes back to the newest page, so pages already handed out are offered again.
    EXPECT_EQ(reopen.Next(), std::optional<QString>("http://three.example/"));
}

TEST_F(HistoryTest, ReopenOffersAtMostTenPages)
{
    // Created before any tab is closed, so the list is brought up to date by Refresh() after each
    // of the eleven closes.
    TClosedTabs reopen(m_history);
    for (int i = 0; i < 11; ++i) {
        ASSERT_TRUE(Visit(Local(10, 9, i), "t", QString("http://p%1.example/").arg(i), true));
        reopen.Refresh();
    }
    QStringList opened;
    while (const auto url = reopen.Next())
        opened << *url;
    ASSERT_EQ(opened.size(), 10);
    EXPECT_EQ(opened.front(), "http://p10.example/");
    // Of p0 to p10 only ten are kept. The oldest, p0, drops out, so p1 is the last one offered.
    EXPECT_EQ(opened.back(), "http://p1.example/");
}

TEST_F(HistoryTest, PagesClosedWithinOneSecondReopenInTheOrderTheyWereClosed)
{
    const QStringList pages = { "http://a.example/", "http://b.example/", "http://c.example/" };
    for (const QString& page : pages)
        ASSERT_TRUE(Visit(Local(10, 9, 0), "t", page));
    TClosedTabs reopen(m_history);
    // Each close refreshes the page's row of the day, so ids say nothing of the order.
    for (const QString& page : { pages[2], pages[0], pages[1] }) {
        ASSERT_TRUE(Visit(Local(10, 9, 5), "t", page, true));
        // Passing the address tells the list which page was just closed, which neither the id nor
        // the time of its row can show here.
        reopen.Refresh(page);
    }
    EXPECT_EQ(reopen.Next(), std::optional<QString>("http://b.example/"));
    EXPECT_EQ(reopen.Next(), std::optional<QString>("http://a.example/"));
    EXPECT_EQ(reopen.Next(), std::optional<QString>("http://c.example/"));
    EXPECT_EQ(reopen.Next(), std::nullopt);
}

} // namespace
