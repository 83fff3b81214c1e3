// The built Setup end to end: a silent installation into a temporary prefix starts the
// installed browser (its window is seen through its own start-up screenshot), an
// installation over it keeps a stored favorite, and the installed UnInstall, run while the
// browser is open, leaves the prefix and the user's folders as they were, save the file
// the user put into the installation folder.
#include "favorites/Favorites.h"
#include "setup/Archive.h"
#include "setup/Manifest.h"
#include "setup/Payload.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/TestServer.h"
#include "support/Wait.h"
#include "uninstall/Uninstaller.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>

namespace {

// The folder's content as a zstd-compressed tar, modes kept.
QByteArray Pack(const QString& folder)
{
    QByteArray packed;
    struct archive* writer = archive_write_new();
    archive_write_add_filter_zstd(writer);
    archive_write_set_format_pax_restricted(writer);
    // No zero padding after the compressed stream.
    archive_write_set_bytes_in_last_block(writer, 1);
    archive_write_open(
        writer, &packed, nullptr,
        [](struct archive*, void* data, const void* buffer, size_t length) -> la_ssize_t {
            static_cast<QByteArray*>(data)->append(static_cast<const char*>(buffer), static_cast<int>(length));
            return static_cast<la_ssize_t>(length);
        },
        nullptr);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        struct archive_entry* entry = archive_entry_new();
        archive_entry_copy_stat(entry, &st);
        archive_entry_set_pathname_utf8(entry, path.mid(folder.size() + 1).toUtf8().constData());
        archive_write_header(writer, entry);
        if (S_ISREG(st.st_mode)) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            const QByteArray content = file.readAll();
            archive_write_data(writer, content.constData(), static_cast<size_t>(content.size()));
        }
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    return packed;
}

QStringList Tree(const QString& folder, const QString& skip = {})
{
    QStringList paths;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next().mid(folder.size());
        if (skip.isEmpty() || !path.startsWith(skip))
            paths << path;
    }
    paths.sort();
    return paths;
}

class SetupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        // QB_KEEP_SCRATCH keeps the folder (and the browser's screenshots) for a look.
        m_scratch.setAutoRemove(qEnvironmentVariableIsEmpty("QB_KEEP_SCRATCH"));
        m_server.Routes().Get("/123.html", [this](const httplib::Request&, httplib::Response& res) {
            m_homeServed = true;
            res.set_content("<!DOCTYPE html><html><head><title>首页</title></head><body><h1>首页</h1></body></html>",
                            "text/html; charset=utf-8");
        });
        m_server.Start();
        m_home = m_scratch.path() + "/home";
        m_prefix = m_scratch.path() + "/prefix";
        m_dir = m_prefix + "/Quorvane 浏览器/";
        ASSERT_TRUE(QDir().mkpath(m_home + "/Desktop"));
        ASSERT_TRUE(QDir().mkpath(m_prefix));
        QFile other(m_prefix + "/someone else's.txt");
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("not ours");
        MakeSetup();
    }

    // The built Setup with one change to the database it delivers: the home page is the
    // local server's, so that the installed browser reaches nothing outside this machine.
    void MakeSetup()
    {
        const QString built = QStringLiteral(QB_TEST_APP_DIR) + "Setup";
        QString error;
        const QByteArray payload = ReadPayload(built, &error);
        ASSERT_FALSE(payload.isEmpty()) << error.toStdString();
        const QString stage = m_scratch.path() + "/stage";
        ASSERT_TRUE(QDir().mkpath(stage));
        TExtractResult unpacked;
        ASSERT_TRUE(ExtractArchive(payload, stage, {}, &unpacked)) << unpacked.Error.toStdString();
        {
            TDb db;
            ASSERT_TRUE(db.Open(stage + "/dat/data.dat"));
            TConfig config(db);
            ASSERT_TRUE(config.WriteValue(TConfig::KeyHomePage, m_server.Url("/123.html")));
        }
        const QByteArray repacked = Pack(stage);
        QFile in(built);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray program = in.read(in.size() - 32 - payload.size());
        m_setup = m_scratch.path() + "/Setup";
        QFile out(m_setup);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(program + repacked + PayloadTrailer(repacked.size()));
        out.close();
        ASSERT_TRUE(QFile::setPermissions(m_setup, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    void TearDown() override
    {
        // Whatever a failed step left running ends here.
        EndRunningPrograms(m_dir + "QuorvaneBrowser", 2000);
    }

    QProcessEnvironment Environment(const QString& run) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString runtime = m_scratch.path() + "/runtime";
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.remove("QUORVANE_APP_DIR");
        env.insert("HOME", m_home);
        env.insert("XDG_DATA_HOME", m_home + "/.local/share");
        env.insert("XDG_CONFIG_HOME", m_home + "/.config");
        env.insert("XDG_CACHE_HOME", m_home + "/.cache");
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("QUORVANE_SERVICE_ROOT", m_server.Url("/"));
        env.insert("QUORVANE_UPDATE_ROOT", m_server.Url("/update/"));
        env.insert("QUORVANE_READY_FILE", m_scratch.path() + "/ready-" + run);
        env.insert("QUORVANE_SCREENSHOT", m_scratch.path() + "/window-" + run + ".png");
        return env;
    }

    // Runs a program to its end; its exit code, or -1.
    int Run(const QString& program, const QStringList& arguments, const QString& run, int timeoutMs = 180000)
    {
        QProcess process;
        process.setProcessEnvironment(Environment(run));
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(program, arguments);
        if (!process.waitForStarted(10000) || !process.waitForFinished(timeoutMs))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // The browser that Setup started shows its window: it writes the ready file once the
    // home page has loaded, and a screenshot of the window right after.
    bool BrowserWindowSeen(const QString& run)
    {
        const QString shot = m_scratch.path() + "/window-" + run + ".png";
        return WaitFor([&] { return QFileInfo::exists(m_scratch.path() + "/ready-" + run); }, 120000)
            && WaitFor([&] { return !QImage(shot).isNull(); }, 30000);
    }

    QStringList OurFolders() const
    {
        return Tree(m_home + "/.local/share", "/QuorvaneBrowser") + Tree(m_home + "/Desktop");
    }

    QTemporaryDir m_scratch;
    std::atomic<bool> m_homeServed { false };
    TestServer m_server;
    QString m_home;
    QString m_prefix;
    QString m_dir;
    QString m_setup;
};

TEST_F(SetupTest, InstallRunReinstallKeepingFavoritesAndUninstallCleanly)
{
    const QStringList prefixBefore = Tree(m_prefix);
    const QStringList foldersBefore = OurFolders();
    const QString setup = m_setup;

    ASSERT_EQ(Run(setup, { "s", m_dir }, "1"), 0);
    EXPECT_TRUE(QFileInfo(m_dir + TManifest::FileName()).isFile());
    EXPECT_TRUE(QFileInfo(m_dir + "UnInstall").isExecutable());
    EXPECT_TRUE(QFileInfo(m_home + "/Desktop/Quorvane浏览器.desktop").isFile());
    ASSERT_TRUE(BrowserWindowSeen("1"));
    EXPECT_TRUE(m_homeServed);
    const QImage window(m_scratch.path() + "/window-1.png");
    EXPECT_GT(window.width(), 400);
    EXPECT_GT(window.height(), 300);

    EXPECT_EQ(EndRunningPrograms(m_dir + "QuorvaneBrowser", 10000), 1);
    {
        TDb db;
        ASSERT_TRUE(db.Open(m_dir + "dat/data.dat"));
        TFavorites favorites(db);
        ASSERT_TRUE(favorites.Add("我的收藏", m_server.Url("/kept")));
    }

    // Over the existing installation, in the other argument order.
    ASSERT_EQ(Run(setup, { m_dir, "S" }, "2"), 0);
    ASSERT_TRUE(BrowserWindowSeen("2"));
    {
        TDb db;
        ASSERT_TRUE(db.Open(m_dir + "dat/data.dat"));
        TFavorites favorites(db);
        EXPECT_TRUE(favorites.ExistsUrl(m_server.Url("/kept")));
    }

    QFile mine(m_dir + "my notes.txt");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("the user's");
    mine.close();

    // The browser is still open: the uninstaller ends it first.
    ASSERT_EQ(Run(m_dir + "UnInstall", { "s" }, "3", 60000), 0);
    EXPECT_EQ(EndRunningPrograms(m_dir + "QuorvaneBrowser", 0), 0);
    QStringList expected = prefixBefore;
    expected << "/Quorvane 浏览器" << "/Quorvane 浏览器/my notes.txt";
    expected.sort();
    EXPECT_EQ(Tree(m_prefix), expected);
    EXPECT_EQ(OurFolders(), foldersBefore);

    // Again: there is nothing to remove, and it says so by its exit code.
    EXPECT_EQ(Run(QStringLiteral(QB_TEST_APP_DIR) + "UnInstall", { "s", m_dir }, "4", 60000), 1);
    EXPECT_TRUE(QFileInfo::exists(m_dir + "my notes.txt"));
}

TEST_F(SetupTest, UninstallerRefusesRootAndHome)
{
    const QString uninstall = QStringLiteral(QB_TEST_APP_DIR) + "UnInstall";
    const QStringList before = Tree(m_home);
    EXPECT_EQ(Run(uninstall, { "s", "/" }, "r1", 60000), 2);
    EXPECT_EQ(Run(uninstall, { "s", m_home }, "r2", 60000), 2);
    EXPECT_EQ(Tree(m_home), before);
}

} // namespace
