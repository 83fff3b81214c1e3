/*
 * Checks how the folder helpers resolve paths from the environment, the user-dirs.dirs file and
 * the program path. The fixture points HOME at a temporary folder and blanks the other variables
 * it names; a test then overrides one of them or writes user-dirs.dirs before it calls a helper.
 * InitSharedPaths stores its results in shared variables that outlive a test, so the tests that
 * read them call it first.
 */
#include "common/Paths.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class PathsTest : public ::testing::Test {
protected:
    QString Home() const { return m_home.path(); }

    void WriteUserDirs(const QByteArray& text)
    {
        QDir().mkpath(Home() + "/.config");
        QFile file(Home() + "/.config/user-dirs.dirs");
        // ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper,
        // not the calling test.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Must stay above m_homeEnv, whose initializer reads this path: members are built in
    // declaration order and destroyed in reverse.
    QTemporaryDir m_home;
    ScopedEnv m_homeEnv { "HOME", m_home.path().toUtf8() };
    ScopedEnv m_config { "XDG_CONFIG_HOME", "" };
    ScopedEnv m_data { "XDG_DATA_HOME", "" };
    ScopedEnv m_appDir { "QUORVANE_APP_DIR", "" };
};

TEST_F(PathsTest, XdgFoldersWithoutVariablesOrUserDirs)
{
    EXPECT_EQ(GetLocalAppDataDir(), Home() + "/.local/share/");
    EXPECT_EQ(GetConfigDir(), Home() + "/.config/");
    EXPECT_EQ(GetProgramsMenuDir(), Home() + "/.local/share/applications/");
    EXPECT_EQ(GetDesktopDir(), Home() + "/Desktop/");
    EXPECT_EQ(GetXdgDownloadDir(), Home() + "/Downloads/");
    EXPECT_EQ(GetTempDir(), QDir::tempPath() + "/");
    EXPECT_EQ(GetShortPath("/a b/c"), "/a b/c");
}

TEST_F(PathsTest, VariablesAndUserDirsWin)
{
    ScopedEnv data("XDG_DATA_HOME", (Home() + "/data").toUtf8());
    // $HOME is expanded and the escaped quote in the download value is undone, so the result holds
    // a bare quote before the x.
    WriteUserDirs("# written by xdg-user-dirs-update\n"
                  "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
                  "XDG_DOWNLOAD_DIR=\"/srv/dl\\\"x\"\n");
    EXPECT_EQ(GetLocalAppDataDir(), Home() + "/data/");
    EXPECT_EQ(GetDesktopDir(), Home() + QStringLiteral("/桌面/"));
    EXPECT_EQ(GetXdgDownloadDir(), "/srv/dl\"x/");
}

TEST_F(PathsTest, RelativeXdgVariableIsIgnored)
{
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    EXPECT_EQ(GetLocalAppDataDir(), Home() + "/.local/share/");
}

TEST_F(PathsTest, StartUpFillsTheSharedFolders)
{
    InitSharedPaths("/opt/QuorvaneBrowser/QuorvaneBrowser");
    EXPECT_EQ(AppDir, "/opt/QuorvaneBrowser/");
    EXPECT_EQ(UserDataDir, Home() + "/.local/share/QuorvaneBrowser/");
    EXPECT_EQ(TempDir, QDir::tempPath() + "/");
    // InitSharedPaths only works out the path; creating the folder is left to MakeUserDataDir.
    EXPECT_FALSE(QDir(UserDataDir).exists());
    EXPECT_TRUE(MakeUserDataDir());
    EXPECT_TRUE(QDir(UserDataDir).exists());
}

TEST_F(PathsTest, AppDirOfALinkedProgramIsTheInstallationFolder)
{
    QDir().mkpath(Home() + "/install");
    QDir().mkpath(Home() + "/bin");
    QFile program(Home() + "/install/QuorvaneBrowser");
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.close();
    ASSERT_TRUE(QFile::link(Home() + "/install/QuorvaneBrowser", Home() + "/bin/quorvane"));
    InitSharedPaths(Home() + "/bin/quorvane");
    // The canonical path also resolves links above the install folder, so the comparison holds
    // even where the temporary folder is itself reached through a link.
    EXPECT_EQ(AppDir, QFileInfo(Home() + "/install").canonicalFilePath() + "/");
}

TEST_F(PathsTest, AnAbsoluteQuorvaneAppDirStandsInForTheProgramFolder)
{
    // An absolute value is tidied and ends in one slash: /srv/copy/./app gives /srv/copy/app/, and
    // /srv/copy/ gains no second slash. A relative value is ignored in favour of the program's
    // folder.
    const struct {
        QByteArray value;
        QString appDir;
    } cases[] = {
        { "/srv/copy/./app", "/srv/copy/app/" },
        { "/srv/copy/", "/srv/copy/" },
        { "relative/app", "/opt/QuorvaneBrowser/" },
    };
    for (const auto& c : cases) {
        ScopedEnv appDir("QUORVANE_APP_DIR", c.value);
        InitSharedPaths("/opt/QuorvaneBrowser/QuorvaneBrowser");
        EXPECT_EQ(AppDir, c.appDir) << c.value.constData();
        // The override moves AppDir alone; user data stays below HOME.
        EXPECT_EQ(UserDataDir, Home() + "/.local/share/QuorvaneBrowser/");
    }
}

TEST_F(PathsTest, DefaultDownloadFolderIsCreated)
{
    WriteUserDirs("XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n");
    const QString folder = DefaultDownloadDir();
    EXPECT_EQ(folder, Home() + QStringLiteral("/下载/Quorvane浏览器下载/"));
    EXPECT_TRUE(QDir(folder).exists());
}

TEST_F(PathsTest, DownloadFolderThatCannotBeCreatedIsEmpty)
{
    QFile blocker(Home() + "/Downloads");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    EXPECT_EQ(DefaultDownloadDir(), "");
}

} // namespace
