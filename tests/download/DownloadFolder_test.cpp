/*
 * Checks how a download folder is offered, joined with a file name and created. The parameterized
 * test uses short words for folders: SetUp creates the real ones, Folder turns a word into a path,
 * and the test compares the choice with the expected role. A further test sends the same decision
 * through a loaded TConfig. The last one points HOME and XDG_CONFIG_HOME at a temporary folder and
 * puts the old values back at its end.
 */
#include "common/Paths.h"
#include "download/DownloadFolder.h"
#include "storage/Config.h"
#include "storage/Db.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Which folder the dialog offers, by folder mode and by which folders exist.
struct OfferCase {
    // Becomes part of the test's name, so it must be unique in the list and hold just letters,
    // digits or underscores.
    const char* name;
    int mode;
    const char* configured; // "" empty, "ok" an existing folder, "gone" a missing one
    const char* last;
    const char* expected;   // "configured", "last" or "default"
};

class OfferedFolder : public ::testing::TestWithParam<OfferCase> {
protected:
    // Knows the words ok-a, ok-b, gone and file; any other word, the empty one included, gives an
    // empty path.
    QString Folder(const char* kind) const
    {
        const QString k = QString::fromLatin1(kind);
        if (k == "ok-a")
            return m_dir.path() + "/a/";
        if (k == "ok-b")
            return m_dir.path() + "/b/";
        if (k == "gone")
            return m_dir.path() + "/gone/";
        if (k == "file")
            return m_dir.path() + "/plain.txt";
        return QString();
    }

    void SetUp() override
    {
        // Two existing folders are needed so that the configured and the last one can be told
        // apart in the result.
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/a"));
        ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/b"));
        QFile file(m_dir.path() + "/plain.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir m_dir;
};

TEST_P(OfferedFolder, FollowsModeAndExistence)
{
    const OfferCase& c = GetParam();
    const QString configured = Folder(c.configured);
    const QString last = Folder(c.last);
    // Nothing creates this folder here; the fallback is expected back as it was given.
    const QString fallback = QStringLiteral("/default/");
    // The table names a role and not a path, because the temporary folder differs from run to run.
    const QString expected = QString::fromLatin1(c.expected) == "configured" ? configured
        : QString::fromLatin1(c.expected) == "last"                           ? last
                                                                               : fallback;
    EXPECT_EQ(OfferedDownloadFolder(static_cast<quint8>(c.mode), configured, last, fallback), expected);
}

// Mode 1 looks at the configured folder and the other modes at the last one. If that one is not an
// existing folder, the fallback is used and not the other candidate: ConfiguredMissing expects
// "default" although its last folder exists.
INSTANTIATE_TEST_SUITE_P(Modes, OfferedFolder,
    ::testing::Values(OfferCase { "LastExists", 0, "ok-a", "ok-b", "last" },
        OfferCase { "LastMissing", 0, "ok-a", "gone", "default" },
        OfferCase { "LastEmpty", 0, "ok-a", "", "default" },
        OfferCase { "LastIsAFile", 0, "ok-a", "file", "default" },
        OfferCase { "ConfiguredExists", 1, "ok-a", "ok-b", "configured" },
        OfferCase { "ConfiguredMissing", 1, "gone", "ok-b", "default" },
        OfferCase { "ConfiguredEmpty", 1, "", "ok-b", "default" },
        OfferCase { "OtherModeCountsAsLast", 7, "ok-a", "ok-b", "last" }),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

TEST(OfferedFolderFromSettings, ReadsTheLoadedFields)
{
    QTemporaryDir dir;
    TestDb file;
    TDb db;
    ASSERT_TRUE(db.Open(file.Path()));
    TConfig config(db);
    config.Load();
    // Set after Load, so that loading cannot replace the values under test.
    config.DownloadFolderMode = 1;
    config.DownloadFolder = dir.path() + "/";
    config.LastDownloadFolder = QStringLiteral("/nowhere/");
    EXPECT_EQ(OfferedDownloadFolder(config, "/d/"), dir.path() + "/");
    // Mode 0 turns to the last folder, /nowhere/, which is not expected to exist, so the fallback
    // comes back although the configured folder is there.
    config.DownloadFolderMode = 0;
    EXPECT_EQ(OfferedDownloadFolder(config, "/d/"), "/d/");
}

TEST(DownloadTarget, NameCannotLeaveTheFolder)
{
    // Just the part of the name after its last slash is used: ../../etc/passwd becomes passwd. The
    // name ".." is dropped altogether, which leaves the bare folder, and a folder without a
    // closing slash gains one.
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    } cases[] = {
        { "/dl/", "a.zip", "/dl/a.zip" },
        { "/dl", "a.zip", "/dl/a.zip" },
        { "/dl/", "../../etc/passwd", "/dl/passwd" },
        { "/dl/", "sub/dir/report.pdf", "/dl/report.pdf" },
        { "/dl/", "..", "/dl/" },
        { "/dl/", "/abs/x.txt", "/dl/x.txt" },
        { "/dl/", "中文 文件.txt", "/dl/中文 文件.txt" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadTargetPath(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)), QString::fromUtf8(c.expected))
            << c.name;
}

TEST(DownloadTarget, FolderOfPathKeepsTheSlash)
{
    EXPECT_EQ(FolderOfPath("/home/u/下载/a.zip"), QString::fromUtf8("/home/u/下载/"));
    // A bare file name has no folder part, and the result is empty rather than the current folder.
    EXPECT_EQ(FolderOfPath("a.zip"), "");
}

TEST(DownloadDirectory, CreatedBelowTheDesktopDownloadFolder)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    ASSERT_TRUE(QDir().mkpath(home.path() + "/config"));
    QFile dirs(home.path() + "/config/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/My Files\"\n");
    // Closed first so that the buffered text is on disk when ComputeDownloadDir reads it.
    dirs.close();

    const QString dir = ComputeDownloadDir();
    EXPECT_EQ(dir, home.path() + QString::fromUtf8("/My Files/Quorvane浏览器下载/"));
    EXPECT_EQ(DownloadDir, dir);
    EXPECT_TRUE(QDir(dir).exists());

    // A download folder that cannot hold sub-folders gives an empty DownloadDir.
    QFile blocker(home.path() + "/My Files/Quorvane浏览器下载");
    // The folder made by the first call has to go before a plain file can take its name.
    ASSERT_TRUE(QDir(dir).removeRecursively());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(ComputeDownloadDir(), "");
    // A failure also clears the shared DownloadDir, so the path from the earlier success does not
    // linger.
    EXPECT_EQ(DownloadDir, "");

    qputenv("HOME", oldHome);
    // A null array means that the variable was not set. Writing it back would leave it set but
    // empty, so it is removed instead.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

} // namespace
