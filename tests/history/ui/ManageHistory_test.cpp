/*
 * Checks the history window against a real database: paging by local days, opening, deleting,
 * clearing, icons and speed. Rows are written straight into the table with chosen times, and the
 * window gets a fixed clock, so which rows belong on which page is known beforehand. Loading runs
 * in the background, so tests click a button, wait until IsLoading is false and then read the list
 * model.
 */
#include "history/ui/ManageHistory.h"

#include "common/Paths.h"
#include "common/Text.h"
#include "history/History.h"
#include "history/HistoryPaging.h"
#include "history/ui/HistoryListModel.h"
#include "storage/Db.h"
#include "support/ScopedEnv.h"
#include "support/TestDb.h"
#include "support/Wait.h"

#include "support/ui/Accessibility.h"
#include "support/ui/ModalAnswer.h"

#include <QElapsedTimer>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QItemSelectionModel>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Turns a wall-clock moment into Unix seconds by way of a day count from 1899-12-30 with the time
// as a fraction: 12:30 is 750 / 1440, about 0.5208. The result depends on the time zone in force
// at the call.
qint64 LocalSeconds(int y, int mo, int d, int h, int mi)
{
    return LocalTimeToUnix(QDate(1899, 12, 30).daysTo(QDate(y, mo, d)) + (h * 60 + mi) / 1440.0);
}

class ManageHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        ASSERT_TRUE(m_db.Execute("DELETE FROM qb_history"));
        m_history = std::make_unique<THistory>(m_db);
    }

    // Bypasses THistory so that the test decides create_time itself. Values are bound, not pasted
    // into the SQL, so quotes in an address arrive unchanged.
    void AddRow(const QString& title, const QString& url, qint64 time)
    {
        ASSERT_TRUE(m_db.Execute("INSERT INTO qb_history (site_name, site_url, create_time, isclose) VALUES (?, ?, ?, 0)",
            { title, url, time }));
    }

    // The window at the given wall-clock moment, shown, its first page loaded.
    std::unique_ptr<TFormManageHistory> Open(const QDateTime& now)
    {
        // The clock function keeps its own copy of the moment, so it stays valid after Open
        // returns and each later page is reckoned from the same present.
        auto form = std::make_unique<TFormManageHistory>(*m_history, nullptr, [now] { return now; });
        form->show();
        EXPECT_TRUE(WaitFor([&] { return !form->IsLoading(); }, 30000));
        return form;
    }

    // The wait works only if IsLoading is already true when click() returns; otherwise it would
    // end at once with the old rows. False means the page did not arrive in time.
    static bool Page(TFormManageHistory& form, QToolButton* button)
    {
        button->click();
        return WaitFor([&] { return !form.IsLoading(); }, 60000);
    }
    static QToolButton* Button(TFormManageHistory& form, const char* name)
    {
        return form.findChild<QToolButton*>(QLatin1String(name));
    }

    // Titles in list order, so a comparison also checks the sorting, newest first.
    static QStringList Titles(TFormManageHistory& form)
    {
        QStringList titles;
        for (int i = 0; i < form.Model()->rowCount(); ++i)
            titles << form.Model()->Row(i).site_name;
        return titles;
    }
    static QString Cell(TFormManageHistory& form, int row, int column)
    {
        return form.Model()->index(row, column).data().toString();
    }

    // Destroyed in reverse, the history goes before the database and the database before its file.
    TestDb m_file;
    TDb m_db;
    std::unique_ptr<THistory> m_history;
};

// Pages are whole local days: across the spring change in Berlin (2026-03-29 02:00 -> 03:00)
// the first page reaches back to 12:00 two days before on the wall clock (47 real hours),
// not 48 real hours (which would end at 11:00).
TEST_F(ManageHistoryTest, PagesByWallClockDaysAcrossADaylightSavingChange)
{
    // Must come before the first LocalSeconds, which would otherwise convert the times in the
    // machine's own zone.
    ScopedEnv zone("TZ", "Europe/Berlin");
    AddRow("A", "http://a.test/", LocalSeconds(2026, 3, 30, 11, 0));
    AddRow("B", "http://b.test/", LocalSeconds(2026, 3, 29, 3, 30));
    AddRow("C", "http://c.test/", LocalSeconds(2026, 3, 29, 1, 30));
    AddRow("D", "http://d.test/", LocalSeconds(2026, 3, 28, 12, 30));
    // The row that tells the two ways of counting apart: 11:30 lies before the wall-clock edge of
    // 12:00 but after the 11:00 edge that 48 real hours would give.
    AddRow("E", "http://e.test/", LocalSeconds(2026, 3, 28, 11, 30));
    AddRow("F", "http://f.test/", LocalSeconds(2026, 3, 26, 13, 0));
    // 01:00 and 03:00 are two hours apart on the clock but only one real hour, because the hour
    // from 02:00 is skipped.
    EXPECT_EQ(3600, LocalSeconds(2026, 3, 29, 3, 0) - LocalSeconds(2026, 3, 29, 1, 0)); // the zone is in force

    auto form = Open(QDateTime(QDate(2026, 3, 30), QTime(12, 0), Qt::LocalTime));
    EXPECT_EQ(QStringList({ "A", "B", "C", "D" }), Titles(*form));
    EXPECT_EQ("2026-03-29 03:30", Cell(*form, 1, THistoryListModel::ColumnTime));
    EXPECT_EQ("2026-03-29 01:30", Cell(*form, 2, THistoryListModel::ColumnTime));
    EXPECT_EQ("http://a.test/", Cell(*form, 0, THistoryListModel::ColumnUrl));
    EXPECT_TRUE(form->List()->isColumnHidden(THistoryListModel::ColumnId));

    QToolButton* prior = Button(*form, "ToolButtonPrior");
    QToolButton* next = Button(*form, "ToolButtonNext");
    ASSERT_TRUE(Page(*form, prior));
    // The second page runs from 12:00 on March 26 to 12:00 on March 28, which takes in F at 13:00
    // on the first day and E at 11:30 on the last.
    EXPECT_EQ(QStringList({ "E", "F" }), Titles(*form));
    const THistoryWindow second = form->CurrentWindow();

    // An empty stretch changes nothing: list and window stay.
    ASSERT_TRUE(Page(*form, prior));
    EXPECT_EQ(QStringList({ "E", "F" }), Titles(*form));
    EXPECT_EQ(second.from, form->CurrentWindow().from);

    // One step forward reaches the newest page again. Had the empty step moved the window, this
    // would show E and F instead.
    ASSERT_TRUE(Page(*form, next));
    EXPECT_EQ(QStringList({ "A", "B", "C", "D" }), Titles(*form));
    // Beyond the present there is nothing.
    ASSERT_TRUE(Page(*form, next));
    EXPECT_EQ(QStringList({ "A", "B", "C", "D" }), Titles(*form));
    EXPECT_TRUE(Button(*form, "ToolButtonLast")->isEnabled());
}

TEST_F(ManageHistoryTest, OpensDeletesAndClears)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The same moment the window gets as its present, in Unix seconds. The rows lie 1, 2 and 3
    // minutes before it, so all are on the first page with t0 on top. Their addresses contain
    // quotes and angle brackets to show that these pass through untouched.
    const qint64 base = LocalTimeToUnix(LocalDays(now));
    for (int i = 0; i < 3; ++i)
        AddRow(QString("t%1").arg(i), QString("http://x%1.test/'\"<b>").arg(i), base - 60 * (i + 1));
    auto form = Open(now);
    ASSERT_EQ(QStringList({ "t0", "t1", "t2" }), Titles(*form));

    QStringList open;
    QObject::connect(form.get(), &TFormManageHistory::OpenInNewTab, [&](const QString& url) { open << url; });
    const QModelIndex second = form->Model()->index(1, THistoryListModel::ColumnTitle);
    // Emits the view's signal directly instead of imitating mouse events; the address must come
    // out exactly as stored, and the window stays open.
    form->List()->doubleClicked(second);
    ASSERT_EQ(1, open.count());
    EXPECT_EQ("http://x1.test/'\"<b>", open.at(0));
    EXPECT_TRUE(form->isVisible());

    // Deleting the last row selects the row before it.
    auto* selection = form->List()->selectionModel();
    // Makes row 2 current and selects it across all columns, replacing any earlier selection.
    selection->setCurrentIndex(form->Model()->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // No answer is prepared and no wait follows: a single row is deleted without a question and is
    // gone when the click returns.
    Button(*form, "ToolButtonDelete")->click();
    EXPECT_EQ(QStringList({ "t0", "t1" }), Titles(*form));
    EXPECT_EQ(1, selection->currentIndex().row());
    // The table is asked as well, since a row could vanish from the list and still be stored.
    EXPECT_EQ(2, m_history->ListRange(0, base).size());

    // "否" keeps everything; "是" clears table and list.
    AnswerMessageBox("否");
    Button(*form, "ToolButtonDeleteAll")->click();
    EXPECT_EQ(2, form->Model()->rowCount());
    QString asked;
    AnswerMessageBox("是", &asked);
    Button(*form, "ToolButtonDeleteAll")->click();
    EXPECT_EQ("确定要全部删除吗？", asked);
    EXPECT_EQ(0, form->Model()->rowCount());
    EXPECT_TRUE(m_history->ListRange(0, base + 10).isEmpty());
}

// Rows of one address share one icon; an address without an icon file shows the default one.
TEST_F(ManageHistoryTest, EveryControlIsNamedAndReachable)
{
    // One recent row, so that the window is checked with a filled list.
    AddRow("t", "http://x.test/", LocalTimeToUnix(LocalDays(QDateTime::currentDateTime())) - 60);
    auto form = Open(QDateTime::currentDateTime());
    EXPECT_EQ(UnnamedControls(form.get()).join('\n').toStdString(), "");
    EXPECT_EQ(UnfocusableControls(form.get()).join('\n').toStdString(), "");
}

TEST_F(ManageHistoryTest, RowsOfOneAddressShareOneIcon)
{
    QTemporaryDir icons;
    const QString saved = UserDataDir;
    // Points the global directory at the temporary one, where only icon.test gets a picture;
    // plain.test has to fall back to the default icon. The old value is put back at the end.
    UserDataDir = icons.path() + "/";
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(UserDataDir + FaviconFileName("http://icon.test/"), "PNG"));
    THistoryListModel model;
    THistoryList rows;
    for (const char* url : { "http://icon.test/", "http://plain.test/", "http://icon.test/" }) {
        THistoryInfo row;
        row.site_url = url;
        rows << row;
    }
    model.SetRows(rows);
    auto icon = [&](int row) { return model.index(row, 0).data(Qt::DecorationRole).value<QIcon>(); };
    const QImage first = icon(0).pixmap(16, 16).toImage();
    // The middle pixel shows that the saved green picture was really loaded and not replaced by
    // the default.
    EXPECT_EQ(QColor(Qt::green).rgb(), first.pixel(8, 8));
    // Equal cache keys mean the very same icon is shared by rows 0 and 2, not a second copy with
    // the same look.
    EXPECT_EQ(icon(0).cacheKey(), icon(2).cacheKey());
    EXPECT_NE(icon(0).cacheKey(), icon(1).cacheKey());
    // Three rows but two addresses, so two entries.
    EXPECT_EQ(2, model.CachedIcons());
    UserDataDir = saved;
}

// Measures how long paging takes and the longest pause of the interface thread meanwhile.
struct StallMeter {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    StallMeter()
    {
        clock.start();
        // A tick is due every 5 ms, but it can only run when the interface thread is free. If
        // ticks come at 100 and then at 600 ms, the thread was held for about 500 ms and worst
        // becomes 500. The gap is noted when the tick after it arrives. The lambda holds this, so
        // a meter must stay where it was created.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        timer.start(5);
    }
};

// Row i is dated spacing * i seconds before newest, so the batch runs backwards in time. Addresses
// repeat after 500 rows: with 100,000 rows each one occurs 200 times, as in a history with
// favourite sites.
void FillRows(TDb& db, qint64 newest, qint64 spacing, int count)
{
    std::vector<SqlStatement> batch;
    batch.reserve(count);
    for (int i = 0; i < count; ++i) {
        batch.push_back({ "INSERT INTO qb_history (site_name, site_url, create_time, isclose) VALUES (?, ?, ?, 0)",
            { QString("页面 %1").arg(i), QString("http://site%1.test/page").arg(i % 500), newest - spacing * i } });
    }
    ASSERT_TRUE(db.ExecuteBatch(batch));
}

TEST_F(ManageHistoryTest, AHundredThousandRowsPageWithoutFreezing)
{
    const QDateTime now = QDateTime::currentDateTime();
    // With a spacing of 1 second the rows span 100,000 seconds, about 28 hours, and so fit inside
    // one two-day page.
    const qint64 newest = LocalTimeToUnix(LocalDays(now)) - 1;
    // Worst page first: all 100,000 rows inside the last 48 hours.
    FillRows(m_db, newest, 1, 100000);
    StallMeter meter;
    QElapsedTimer took;
    took.start();
    auto form = Open(now);
    const qint64 onePage = took.elapsed();
    EXPECT_EQ(100000, form->Model()->rowCount());
    form->List()->scrollToBottom();
    // The last rows drawn now, with their icons looked up.
    form->List()->viewport()->repaint();
    std::cout << "one page of 100000 rows: " << onePage << " ms, longest interface pause " << meter.worst << " ms\n";
    RecordProperty("OnePageMs", int(onePage));
    // The limit applies to the longest pause, not to the loading time, which is only printed and
    // recorded.
    EXPECT_LT(meter.worst, 1500);

    // Then 100,000 rows over 100 days: 50 pages of 2,000 rows, paged through into the past.
    ASSERT_TRUE(m_db.Execute("DELETE FROM qb_history"));
    // 86 seconds times 100,000 is about 99.5 days. A page of two days holds 172,800 / 86, about
    // 2,009 rows, and 50 pages cover 100 days.
    FillRows(m_db, newest, 86, 100000);
    // The table was changed behind the window's back, so the newest page is loaded again before
    // measuring.
    Button(*form, "ToolButtonLast")->click();
    ASSERT_TRUE(WaitFor([&] { return !form->IsLoading(); }, 60000));
    // Forgets the pause caused by filling the table. Moving last to the present matters too, or
    // the next tick would measure from before this point.
    meter.worst = 0;
    meter.last = meter.clock.elapsed();
    took.restart();
    // Starts with the page already on show, so the 49 steps below make 50 pages in all.
    int rowsSeen = form->Model()->rowCount();
    for (int page = 1; page < 50; ++page) {
        ASSERT_TRUE(Page(*form, Button(*form, "ToolButtonPrior")));
        rowsSeen += form->Model()->rowCount();
    }
    const qint64 allPages = took.elapsed();
    std::cout << "paging through 100000 rows in 50 pages: " << allPages << " ms, longest interface pause "
              << meter.worst << " ms\n";
    RecordProperty("AllPagesMs", int(allPages));
    EXPECT_GE(rowsSeen, 100000);
    EXPECT_LT(meter.worst, 1500);
}

} // namespace
