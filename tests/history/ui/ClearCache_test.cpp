/*
 * Drives the window that clears browsing traces, and the clearing done at exit, against a
 * temporary database, a temporary icon directory and an engine that only counts its calls. Reset
 * empties the tables, rebuilds the stores on the same database and seeds known rows and files, so
 * a test can start over several times. Tests then click the real buttons, wait for the window to
 * hide and compare what is left with the seeded numbers. The icon directory is reached through the
 * global UserDataDir, which each test borrows and gives back.
 */
#include "history/ui/ClearCache.h"
#include "history/ui/ClearOnExit.h"
#include "history/ui/ManageHistory.h"

#include "browser/ui/EngineStores.h"
#include "common/Paths.h"
#include "download/DownloadQueue.h"
#include "history/History.h"
#include "history/PageLog.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/Wait.h"

#include "support/ui/Accessibility.h"
#include "support/ui/ModalAnswer.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// An engine that records what it was asked; a test may act while it is being asked.
class FakeEngine : public TEngineStores {
public:
    QString Name() const override { return QStringLiteral("fake"); }
    void ClearCache() override
    {
        // The count goes up before the hook runs, so a hook that closes the window acts while this
        // step is still under way.
        ++cache;
        if (onCache)
            onCache();
    }
    void ClearCookies() override { ++cookies; }
    void ClearVisitedLinks() override { ++visited; }

    int cache = 0;
    int cookies = 0;
    int visited = 0;
    std::function<void()> onCache;
};

class ClearCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.Open(m_file.Path()));
        // UserDataDir is global, so the old value is kept for TearDown. The trailing slash is
        // needed because file names are appended to it directly.
        m_savedUserDataDir = UserDataDir;
        UserDataDir = m_icons.path() + "/";
        Reset();
    }
    void TearDown() override { UserDataDir = m_savedUserDataDir; }

    // Called by SetUp and again by tests that loop over cases. The settings table is not emptied,
    // so a stored setting lasts from one round to the next.
    void Reset()
    {
        // The old queue is dropped before its rows are deleted, so no queue object outlives the
        // table contents it was built on.
        m_downloads.reset();
        for (const char* table : { "qb_history", "qb_page_log", "qb_download" })
            ASSERT_TRUE(m_db.Execute(QString("DELETE FROM %1").arg(table)));
        m_config = std::make_unique<TConfig>(m_db);
        m_config->Load();
        m_history = std::make_unique<THistory>(m_db);
        m_pageLog = std::make_unique<TPageLog>(m_db);
        m_downloads = std::make_unique<TDownloadQueue>(m_db, nullptr);
        // Assigning a fresh engine zeroes the counters and also drops the onCache hook of the last
        // round, whose captured locals no longer exist.
        m_engine = FakeEngine();
        Seed();
    }

    // The starting point for the expected numbers: 1 visit, 2 logged pages, 3 downloads with
    // finished 0, 1 and 2, and 3 icon files, one of them in a subdirectory.
    void Seed()
    {
        THistoryInfo visit;
        visit.site_name = "t";
        visit.site_url = "http://a.test/";
        ASSERT_TRUE(m_history->AddVisit(visit));
        ASSERT_TRUE(m_pageLog->SavePages({ { "http://a.test/" }, { "http://b.test/" } }));
        int n = 0;
        for (int state : { 0, 1, 2 }) {
            ASSERT_TRUE(m_db.Execute("INSERT INTO qb_download (file_name, url, position, total_size, finished, create_time) "
                                     "VALUES (?, ?, 0, 10, ?, 0)",
                { QString("/tmp/f%1").arg(n), QString("http://d.test/%1").arg(n), state }));
            ++n;
        }
        // Opening a file for writing does not create its directory, so "sub" must exist first. In
        // later rounds the same call simply finds it there.
        QDir(m_icons.path()).mkpath("sub");
        for (const char* name : { "a.ico", "b.ico", "sub/c.ico" }) {
            QFile file(m_icons.path() + "/" + name);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }

    // The default condition "1" holds for every row. A failed query gives -1, which can't be
    // mistaken for an empty table. Table and condition are pasted into the SQL text, so they have
    // to be literals from the tests.
    int Count(const char* table, const char* where = "1")
    {
        auto result = m_db.Query(QString("SELECT COUNT(*) c FROM %1 WHERE %2").arg(table, where));
        return result ? int(result->Int("c")) : -1;
    }
    // Looks only for the three seeded names, so other files in the directory don't disturb the
    // result.
    int Icons()
    {
        QStringList files;
        for (const char* name : { "a.ico", "b.ico", "sub/c.ico" })
            if (QFile::exists(m_icons.path() + "/" + name))
                files << name;
        return files.size();
    }

    // The window works on the stores the fixture holds at this moment; after a Reset a test has to
    // build a new one.
    std::unique_ptr<TFormClearCache> NewForm()
    {
        auto form = std::make_unique<TFormClearCache>(*m_history, *m_pageLog, m_downloads.get(), *m_config,
            QList<TEngineStores*> { &m_engine });
        form->show();
        return form;
    }
    static QPushButton* Button(TFormClearCache& form, const char* name)
    {
        return form.findChild<QPushButton*>(QLatin1String(name));
    }

    // Members are destroyed from last to first: the stores go before m_db, and m_db before the
    // file it has open.
    TestDb m_file;
    TDb m_db;
    QTemporaryDir m_icons;
    QString m_savedUserDataDir;
    std::unique_ptr<TConfig> m_config;
    std::unique_ptr<THistory> m_history;
    std::unique_ptr<TPageLog> m_pageLog;
    std::unique_ptr<TDownloadQueue> m_downloads;
    FakeEngine m_engine;
};

TEST_F(ClearCacheTest, EveryControlOfTheHistoryWindowsIsNamedAndReachable)
{
    auto clear = NewForm();
    TFormManageHistory manage(*m_history);
    manage.show();
    // The list loads in the background, so the controls are examined only once the window has
    // settled.
    ASSERT_TRUE(WaitFor([&] { return !manage.IsLoading(); }, 30000));
    const std::pair<const char*, QWidget*> windows[] = { { "clear", clear.get() }, { "manage", &manage } };
    for (const auto& w : windows) {
        // Comparing the joined names with an empty text makes a failure print the controls at
        // fault.
        EXPECT_EQ(UnnamedControls(w.second).join('\n').toStdString(), "") << w.first;
        EXPECT_EQ(UnfocusableControls(w.second).join('\n').toStdString(), "") << w.first;
    }
}

TEST_F(ClearCacheTest, OpensWithTheDefaultTicksAndTheStoredExitSwitch)
{
    auto form = NewForm();
    const TClearItems items = form->Items();
    EXPECT_TRUE(items.history && items.downloads && items.cache && items.addressBar);
    EXPECT_FALSE(items.cookies);
    auto* exitBox = form->findChild<QCheckBox*>("CheckBoxClearOnExit");
    ASSERT_TRUE(exitBox);
    EXPECT_EQ(m_config->ClearOnExit, exitBox->isChecked());
    // The click alone must change both the stored value and the loaded setting; the clear button
    // is not pressed here.
    exitBox->click();
    EXPECT_EQ(exitBox->isChecked() ? "1" : "0", m_config->ReadValue(TConfig::KeyClearOnExit));
    EXPECT_EQ(exitBox->isChecked(), m_config->ClearOnExit);
}

// Each box alone clears its own traces and nothing else.
TEST_F(ClearCacheTest, EachBoxAloneClearsItsTraces)
{
    // The first four numbers are what remains afterwards (rows, rows, rows, files); the last three
    // are how often the engine was asked.
    struct Case {
        const char* name;
        TClearItems items;
        int history, pageLog, downloads, icons, cache, cookies, visited;
    };
    // Ticks a single box by its position, so only(3) sets addressBar alone, and -1 leaves all five
    // off. The order of boxes must match the indexes used in the table below.
    auto only = [](int which) {
        TClearItems items { false, false, false, false, false };
        bool* boxes[] = { &items.history, &items.downloads, &items.cache, &items.addressBar, &items.cookies };
        if (which >= 0)
            *boxes[which] = true;
        return items;
    };
    // Read against the seed: "history" takes visits from 1 to 0 and logged pages from 2 to 0 and
    // asks for visited links once. "downloads" goes from 3 to 1, because the row with finished = 2
    // stays.
    const Case cases[] = {
        { "history", only(0), 0, 0, 3, 3, 0, 0, 1 },
        { "downloads", only(1), 1, 2, 1, 3, 0, 0, 0 },
        { "cache", only(2), 1, 2, 3, 0, 1, 0, 0 },
        // The address bar's list is the history; the pages to restore stay.
        { "address bar", only(3), 0, 2, 3, 3, 0, 0, 0 },
        { "cookies", only(4), 1, 2, 3, 3, 0, 1, 0 },
        { "nothing", only(-1), 1, 2, 3, 3, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        auto form = NewForm();
        int done = 0;
        // Connected before the click, so even an early signal is counted. Completed must come
        // exactly once, also when nothing is ticked.
        QObject::connect(form.get(), &TFormClearCache::Completed, [&] { ++done; });
        form->SetItems(c.items);
        Button(*form, "ButtonClear")->click();
        // The window hides itself at the end of a run, which serves as the sign that the work is
        // over.
        ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }, 20000));
        EXPECT_EQ(1, done);
        EXPECT_EQ(c.history, Count("qb_history"));
        EXPECT_EQ(c.pageLog, Count("qb_page_log"));
        EXPECT_EQ(c.downloads, Count("qb_download"));
        // The running row always stays.
        EXPECT_EQ(1, Count("qb_download", "finished = 2"));
        EXPECT_EQ(c.icons, Icons());
        // Icon files are removed from the subdirectory too, but the directory itself is kept.
        EXPECT_TRUE(QDir(m_icons.path() + "/sub").exists());
        EXPECT_EQ(c.cache, m_engine.cache);
        EXPECT_EQ(c.cookies, m_engine.cookies);
        EXPECT_EQ(c.visited, m_engine.visited);
    }
}

// Closing mid-run: "否" lets the run go on; "是" stops it before its next step, and the
// window goes only after the worker has returned.
TEST_F(ClearCacheTest, StopMidRun)
{
    for (const char* answer : { "否", "是" }) {
        SCOPED_TRACE(answer);
        Reset();
        auto form = NewForm();
        TClearItems items;
        items.cookies = true;
        form->SetItems(items);
        QString asked;
        // The cache step is under way (history, page log and downloads done): the user closes.
        m_engine.onCache = [&] {
            // The answer is arranged before close(), because the question that close() raises is
            // modal and would otherwise wait for a user.
            AnswerMessageBox(answer, &asked);
            form->close();
        };
        Button(*form, "ButtonClear")->click();
        ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }, 20000));
        EXPECT_EQ("清理未完成，确定要停止吗？", asked);
        EXPECT_TRUE(form->IsIdle());
        EXPECT_EQ(0, Count("qb_history"));
        EXPECT_EQ(0, Count("qb_page_log"));
        // Icon files and cookies are handled after the engine's cache step. A stop during that
        // step therefore leaves all 3 icons and asks for no cookie clearing, while going on
        // removes the icons and asks once.
        if (QString(answer) == "是") {
            EXPECT_EQ(3, Icons());
            EXPECT_EQ(0, m_engine.cookies);
        } else {
            EXPECT_EQ(0, Icons());
            EXPECT_EQ(1, m_engine.cookies);
        }
    }
}

// Visits recorded while the history is being cleared leave a sound table.
TEST_F(ClearCacheTest, VisitsRacingTheClearLeaveAConsistentTable)
{
    std::vector<SqlStatement> rows;
    // Enough rows to make the clearing last a while, so that visits from the timer can fall into
    // it.
    for (int i = 0; i < 20000; ++i)
        rows.push_back({ "INSERT INTO qb_history (site_name, site_url, create_time, isclose) VALUES ('n', ?, 1, 0)",
            { QString("http://r%1.test/").arg(i) } });
    ASSERT_TRUE(m_db.ExecuteBatch(rows));
    auto form = NewForm();
    int visits = 0;
    QTimer writer;
    QObject::connect(&writer, &QTimer::timeout, [&] {
        THistoryInfo visit;
        visit.site_name = "v";
        // Cycles through seven addresses: visits 0 to 6 go to v0 to v6, and visit 7 is v0 again.
        // This is where the limit of 7 rows at the end comes from.
        visit.site_url = QString("http://v%1.test/").arg(visits++ % 7);
        m_history->AddVisit(visit);
    });
    // An interval of 0 fires whenever the event loop is free, so visits keep coming while WaitFor
    // runs the loop.
    writer.start(0);
    Button(*form, "ButtonClear")->click();
    ASSERT_TRUE(WaitFor([&] { return !form->isVisible(); }, 20000));
    writer.stop();
    // Without a single visit there was no race, and the checks below would prove nothing.
    EXPECT_GT(visits, 0);
    auto check = m_db.Query("PRAGMA integrity_check");
    ASSERT_TRUE(check);
    EXPECT_EQ("ok", check->Text("integrity_check"));
    // At most one row per address of the day survived the race.
    EXPECT_LE(Count("qb_history"), 7);
}

TEST_F(ClearCacheTest, ExitClearingKeepsCookiesAndRunningDownloads)
{
    // With the switch off the call still reports success but leaves the seeded visit and the
    // engine alone.
    m_config->ClearOnExit = false;
    EXPECT_TRUE(ClearTracesOnExit(*m_history, *m_pageLog, m_downloads.get(), *m_config, { &m_engine }));
    EXPECT_EQ(1, Count("qb_history"));
    EXPECT_EQ(0, m_engine.cache);

    // The engine is not reset between the two calls, so the counts of 1 below belong to this
    // second call alone.
    m_config->ClearOnExit = true;
    EXPECT_TRUE(ClearTracesOnExit(*m_history, *m_pageLog, m_downloads.get(), *m_config, { &m_engine }));
    EXPECT_EQ(0, Count("qb_history"));
    EXPECT_EQ(1, Count("qb_download"));
    EXPECT_EQ(1, Count("qb_download", "finished = 2"));
    EXPECT_EQ(0, Icons());
    EXPECT_EQ(1, m_engine.cache);
    EXPECT_EQ(1, m_engine.visited);
    EXPECT_EQ(0, m_engine.cookies);
    // The exit's own save comes after and is what the next start offers.
    ASSERT_TRUE(m_pageLog->ReplaceWithOpenPages({ "http://open.test/" }));
    EXPECT_EQ(1, m_pageLog->Count());
}

} // namespace
