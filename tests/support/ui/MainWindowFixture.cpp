#include "support/ui/MainWindowFixture.h"

#include "browser/chromium/EngineRuntime.h"
#include "browser/ui/BrowserTab.h"
#include "browser/ui/TabManager.h"
#include "common/Paths.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

void Pump(int ms)
{
    WaitFor([] { return false; }, ms);
}

void MainWindowFixture::PrepareAppDir(const QString& serviceRoot)
{
    ASSERT_TRUE(m_appDir.isValid());
    const QString root = ProgramDir();
    ASSERT_TRUE(QDir().mkpath(root + "dat"));
    ASSERT_TRUE(QDir().mkpath(root + "res"));
    m_dbPath = root + "dat/data.dat";
    ASSERT_TRUE(QFile::copy(DeliveredDataPath(), m_dbPath));
    QFile::setPermissions(m_dbPath, QFile::ReadOwner | QFile::WriteOwner);
    const QString delivered = QStringLiteral(QB_TEST_APP_DIR) + "res/";
    for (const QString& name : QDir(delivered).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(delivered + name, root + "res/" + name));

    // The default download folder goes below the desktop's download folder: keep it here.
    ASSERT_TRUE(QDir().mkpath(root + "config"));
    QFile userDirs(root + "config/user-dirs.dirs");
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    userDirs.write("XDG_DOWNLOAD_DIR=\"" + (root + "downloads").toUtf8() + "\"\n");
    userDirs.close();
    m_configHome = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (root + "config").toUtf8());

    AppDir = root;
    UserDataDir = root + "user/";
    ConfigureEngineProfile(AppDir);
    m_serviceRoot = std::make_unique<ScopedEnv>("QUORVANE_SERVICE_ROOT", serviceRoot.toUtf8());
    Setting(TConfig::KeyHomePage, QStringLiteral(""));
    Setting(TConfig::KeyBossKeyEnabled, "0");
}

void MainWindowFixture::TearDown()
{
    delete m_form.data();
    EXPECT_TRUE(WaitFor([] { return TTabManager::LiveViewCount() == 0; }));
}

void MainWindowFixture::Setting(int key, const QString& value)
{
    TDb db;
    ASSERT_TRUE(db.Open(m_dbPath));
    TConfig config(db);
    ASSERT_TRUE(config.WriteValue(key, value));
}

TFormMain* MainWindowFixture::Start(std::optional<QString> argument, int expectedTabs)
{
    m_form = new TFormMain(std::move(argument));
    m_form->show();
    EXPECT_TRUE(WaitFor([&] { return Tabs().VisibleTabCount() == expectedTabs && AllLoaded(); }));
    return m_form;
}

TTabManager& MainWindowFixture::Tabs() const
{
    return m_form->Tabs();
}

bool MainWindowFixture::AllLoaded() const
{
    for (const auto& entry : Tabs().Tabs()) {
        if (!entry.second->loaded)
            return false;
    }
    return true;
}
