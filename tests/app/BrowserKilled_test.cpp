// The real program, killed with SIGKILL while ten tabs are open: what it had stored is
// still there, the database file is sound, and the next start is a normal one. The
// program runs from a scratch copy of its folder (it finds everything next to itself).
#include "history/History.h"
#include "history/PageLog.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/TestDb.h"
#include "support/ui/MainWindowFixture.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <sys/types.h>

namespace {

constexpr int kExtraTabs = 9;

class BrowserKilledTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        m_server.reset(new TestServer);
        AddMainWindowRoutes(m_server->Routes());
        m_server->Start();

        const QString app = m_scratch.path() + "/app/";
        ASSERT_TRUE(QDir().mkpath(app + "dat"));
        ASSERT_TRUE(QDir().mkpath(app + "res"));
        m_program = app + "QuorvaneBrowser";
        ASSERT_TRUE(QFile::copy(QStringLiteral(QB_TEST_APP_DIR) + "QuorvaneBrowser", m_program));
        m_dbPath = app + "dat/data.dat";
        ASSERT_TRUE(QFile::copy(DeliveredDataPath(), m_dbPath));
        QFile::setPermissions(m_dbPath, QFile::ReadOwner | QFile::WriteOwner);
        for (const QString& name : QDir(QStringLiteral(QB_TEST_APP_DIR) + "res").entryList(QDir::Files))
            QFile::copy(QStringLiteral(QB_TEST_APP_DIR) + "res/" + name, app + "res/" + name);

        TDb db;
        ASSERT_TRUE(db.Open(m_dbPath));
        TConfig config(db);
        ASSERT_TRUE(config.WriteValue(TConfig::KeyHomePage, ""));
        ASSERT_TRUE(config.WriteValue(TConfig::KeyStartupMode, "0"));
        ASSERT_TRUE(config.WriteValue(TConfig::KeyBossKeyEnabled, "0"));
        ASSERT_TRUE(config.WriteValue(TConfig::KeyDefaultBrowserCheck, "0"));
        // The pages of an earlier exit: a run that never reaches its close keeps them.
        ASSERT_TRUE(TPageLog(db).SavePages({ { m_server->Url("/page/earlier") } }));
    }

    void TearDown() override
    {
        if (m_process)
            Kill();
    }

    QProcessEnvironment Environment(const QString& readyFile, const QString& extraTabs) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = m_scratch.path() + "/home";
        const QString runtime = m_scratch.path() + "/runtime";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("QUORVANE_SERVICE_ROOT", m_server->Url("/"));
        env.insert("QUORVANE_UPDATE_ROOT", m_server->Url("/update/"));
        env.insert("QUORVANE_READY_FILE", readyFile);
        env.insert("QUORVANE_EXTRA_TABS", extraTabs);
        // The program chooses how to render for itself.
        env.remove("QT_XCB_GL_INTEGRATION");
        return env;
    }

    // The program in a process group of its own, so that its engine helpers go with it.
    void Launch(const QString& readyFile, const QString& extraTabs, bool captureErrors = false)
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessEnvironment(Environment(readyFile, extraTabs));
        m_process->setWorkingDirectory(m_scratch.path() + "/app");
        m_process->setProcessChannelMode(captureErrors ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
        m_process->start("setsid", { m_program });
        ASSERT_TRUE(m_process->waitForStarted(10000));
    }

    // The number of tabs written to the ready file, once every tab has loaded.
    bool WaitReady(const QString& readyFile, int tabs)
    {
        return WaitFor(
            [&] {
                QFile file(readyFile);
                return file.open(QIODevice::ReadOnly) && file.readAll().trimmed().toInt() == tabs;
            },
            120000);
    }

    // Reads /proc while the program runs: whether any OpenGL driver is loaded.
    bool OpenGlDriverLoaded() const
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_process->processId()));
        if (!maps.open(QIODevice::ReadOnly))
            return true;
        const QByteArray text = maps.readAll();
        return text.contains("libGLX_mesa") || text.contains("_dri.so") || text.contains("libEGL_mesa");
    }

    void Kill()
    {
        ::kill(-static_cast<pid_t>(m_process->processId()), SIGKILL);
        EXPECT_TRUE(m_process->waitForFinished(20000));
        m_process.reset();
    }

    QStringList PagePaths() const
    {
        QStringList paths { "/123.html" };
        for (int i = 1; i <= kExtraTabs; ++i)
            paths << QStringLiteral("/page/t%1").arg(i);
        return paths;
    }

    // Addresses of the pages that have today's history row with their own title.
    QStringList PagesInHistory()
    {
        TDb db;
        if (!db.Open(m_dbPath))
            return {};
        QStringList found;
        for (const THistoryInfo& row : THistory(db).ListRange(0, QDateTime::currentSecsSinceEpoch() + 86400)) {
            const QString path = row.site_url.mid(m_server->Root().size());
            const QString title = path == "/123.html" ? QString::fromUtf8("首页") : "Page " + path.section('/', 2);
            if (PagePaths().contains(path) && row.site_name == title)
                found << path;
        }
        found.sort();
        return found;
    }

    QStringList AllPagesSorted() const
    {
        QStringList paths = PagePaths();
        paths.sort();
        return paths;
    }

    QTemporaryDir m_scratch;
    std::unique_ptr<TestServer> m_server;
    QString m_program;
    QString m_dbPath;
    std::unique_ptr<QProcess> m_process;
};

TEST_F(BrowserKilledTest, NothingStoredIsLostAndTheNextStartIsNormal)
{
    QStringList extra;
    for (const QString& path : PagePaths().mid(1))
        extra << m_server->Url(path);
    const QString firstReady = m_scratch.path() + "/ready1";
    Launch(firstReady, extra.join(' '));
    ASSERT_TRUE(WaitReady(firstReady, 1 + kExtraTabs));
    ASSERT_TRUE(WaitFor([&] { return PagesInHistory() == AllPagesSorted(); }, 30000)) << PagesInHistory().join(' ').toStdString();
    Kill();

    {
        TDb db;
        ASSERT_TRUE(db.Open(m_dbPath));
        auto check = db.Query("PRAGMA integrity_check");
        ASSERT_TRUE(check);
        EXPECT_EQ(check->Text("integrity_check"), "ok");
        const TPageList log = TPageLog(db).ListUrls();
        ASSERT_EQ(log.size(), 1);
        EXPECT_EQ(log[0].url, m_server->Url("/page/earlier"));
        EXPECT_EQ(TConfig(db).ReadValue(TConfig::KeyStartupMode), "0");
    }
    EXPECT_EQ(PagesInHistory(), AllPagesSorted());

    const QString secondReady = m_scratch.path() + "/ready2";
    Launch(secondReady, QString());
    EXPECT_TRUE(WaitReady(secondReady, 1));
    EXPECT_EQ(m_process->state(), QProcess::Running);
}

// The tests run the engine with --disable-gpu: the pages are drawn on the CPU, so the
// window loads no OpenGL driver and prints nothing about the missing one.
TEST_F(BrowserKilledTest, WithoutTheGpuNoOpenGlIsSetUp)
{
    ASSERT_TRUE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--disable-gpu"));
    const QString ready = m_scratch.path() + "/ready";
    Launch(ready, QString(), true);
    ASSERT_TRUE(WaitReady(ready, 1));
    EXPECT_FALSE(OpenGlDriverLoaded());
    const QByteArray errors = m_process->readAllStandardError();
    EXPECT_FALSE(errors.contains("OpenGL")) << errors.toStdString();
}

} // namespace
