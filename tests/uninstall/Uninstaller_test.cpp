/*
 * Runs the uninstaller against a small real installation in a temporary directory and checks both
 * its result codes and what is left on disk. The fixture points HOME and XDG_DATA_HOME into that
 * directory before any uninstaller is built, so the home folder and desktop entry in play are
 * scratch ones. Install() writes the files and a manifest listing them; a test then adds files or
 * manifest lines, calls Remove() and looks at the disk. Argument parsing and the ending of running
 * programs are tested without the fixture.
 */
#include "setup/Manifest.h"
#include "support/ScopedEnv.h"
#include "uninstall/Uninstaller.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The result of mkpath is not checked because a missing parent folder makes open() fail, which
// yields false. An existing file is truncated.
bool WriteFile(const QString& path, const QByteArray& content = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

class UninstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        m_home = m_scratch.path() + "/home";
        ASSERT_TRUE(QDir().mkpath(m_home));
        m_envHome = std::make_unique<ScopedEnv>("HOME", m_home.toUtf8());
        m_envData = std::make_unique<ScopedEnv>("XDG_DATA_HOME", (m_home + "/.local/share").toUtf8());
        // The space and the non-ASCII characters put path handling to the test. The trailing slash
        // matters, as file names are appended directly. The folder does not exist until a
        // WriteFile() call creates it.
        m_dir = m_scratch.path() + "/安装 目录/";
    }

    // A small installation: two files, a folder, the cache tree and a desktop entry.
    void Install()
    {
        ASSERT_TRUE(WriteFile(m_dir + "QuorvaneBrowser"));
        ASSERT_TRUE(WriteFile(m_dir + "dat/data.dat"));
        ASSERT_TRUE(WriteFile(m_dir + "cache/storage/cookies"));
        m_entry = m_home + "/.local/share/applications/QuorvaneBrowser.desktop";
        ASSERT_TRUE(WriteFile(m_entry));
        TManifest manifest;
        // cleanPath drops the trailing slash. Folders are listed ahead of their contents, so
        // deleting strictly in list order would meet folders that are not yet empty.
        manifest.Add(TManifest::Folder, QDir::cleanPath(m_dir));
        manifest.Add(TManifest::Folder, m_dir + "dat");
        manifest.Add(TManifest::File, m_dir + "QuorvaneBrowser");
        manifest.Add(TManifest::File, m_dir + "dat/data.dat");
        // The cookies file has no line of its own; the tree line has to cover everything below
        // cache.
        manifest.Add(TManifest::Tree, m_dir + "cache");
        manifest.Add(TManifest::Entry, m_entry);
        ASSERT_TRUE(manifest.Save(m_dir + TManifest::FileName()));
    }

    // Declared first and so destroyed last, after the environment objects.
    QTemporaryDir m_scratch;
    QString m_home;
    QString m_dir;
    QString m_entry;
    std::unique_ptr<ScopedEnv> m_envHome, m_envData;
};

TEST_F(UninstallerTest, RemovesWhatIsListedAndKeepsWhatTheUserAdded)
{
    Install();
    ASSERT_TRUE(WriteFile(m_dir + "dat/my notes.txt"));
    TUninstaller uninstaller(m_dir);
    EXPECT_EQ(uninstaller.Remove(), TUninstaller::Removed);
    // A folder kept for the user's file does not count as left over.
    EXPECT_TRUE(uninstaller.Left().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_entry));
    EXPECT_FALSE(QFileInfo::exists(m_dir + "QuorvaneBrowser"));
    EXPECT_FALSE(QFileInfo::exists(m_dir + "cache"));
    EXPECT_FALSE(QFileInfo::exists(m_dir + TManifest::FileName()));
    // The folders holding the user's file stay, with it.
    EXPECT_TRUE(QFileInfo::exists(m_dir + "dat/my notes.txt"));
    // Hidden entries are included so that a forgotten dot file would fail the comparison too.
    EXPECT_EQ(QDir(m_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "dat" });

    // A second run finds no manifest and removes nothing.
    EXPECT_EQ(uninstaller.Remove(), TUninstaller::NoManifest);
    EXPECT_TRUE(QFileInfo::exists(m_dir + "dat/my notes.txt"));
}

TEST_F(UninstallerTest, EmptyInstallationFolderGoesToo)
{
    Install();
    EXPECT_EQ(TUninstaller(m_dir).Remove(), TUninstaller::Removed);
    EXPECT_FALSE(QFileInfo::exists(m_dir)) << QDir(m_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
    // Removal ends at the installation folder and does not climb to its parent.
    EXPECT_TRUE(QFileInfo::exists(m_scratch.path()));
}

TEST_F(UninstallerTest, RootAndHomeAreRefusedWithoutLookingFurther)
{
    // Even a manifest in the home folder does not make it an installation folder.
    TManifest manifest;
    manifest.Add(TManifest::File, m_home + "/precious");
    ASSERT_TRUE(WriteFile(m_home + "/precious"));
    ASSERT_TRUE(manifest.Save(m_home + "/" + TManifest::FileName()));
    // Three spellings of the home folder, so comparing the raw strings would not be enough. A
    // manifest was saved there, so a refusal cannot come from its absence.
    for (const QString& folder : { QString("/"), m_home + "/", m_home, m_home + "/./" }) {
        TUninstaller uninstaller(folder);
        EXPECT_EQ(uninstaller.Check(), TUninstaller::Refused) << folder.toStdString();
        EXPECT_EQ(uninstaller.Remove(), TUninstaller::Refused) << folder.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(m_home + "/precious"));
}

TEST_F(UninstallerTest, WithoutManifestNothingIsRemoved)
{
    ASSERT_TRUE(WriteFile(m_dir + "QuorvaneBrowser"));
    EXPECT_EQ(TUninstaller(m_dir).Remove(), TUninstaller::NoManifest);
    EXPECT_TRUE(QFileInfo::exists(m_dir + "QuorvaneBrowser"));
}

// A manifest edited to name other files removes none of them.
TEST_F(UninstallerTest, ListedPathsOutsideTheInstallationAreSkipped)
{
    Install();
    const QString other = m_scratch.path() + "/other/keep.txt";
    ASSERT_TRUE(WriteFile(other));
    ASSERT_TRUE(WriteFile(m_home + "/.bashrc"));
    ASSERT_TRUE(QFile::link(m_scratch.path() + "/other", m_dir + "cache-link"));
    TManifest manifest;
    // Loading first keeps the genuine lines, so the run still ends in Removed while the added ones
    // are skipped.
    ASSERT_TRUE(manifest.Load(m_dir + TManifest::FileName()));
    manifest.Add(TManifest::File, other);
    // Starts with the installation path as text but resolves to other/keep.txt beside it, so a
    // plain prefix check would let it through.
    manifest.Add(TManifest::File, m_dir + "../other/keep.txt");
    manifest.Add(TManifest::Entry, m_home + "/.bashrc");
    manifest.Add(TManifest::Tree, m_scratch.path() + "/other");
    // The link lies inside the installation while its target does not: the link must go and the
    // target's contents must stay.
    manifest.Add(TManifest::Tree, m_dir + "cache-link");
    ASSERT_TRUE(manifest.Save(m_dir + TManifest::FileName()));

    EXPECT_EQ(TUninstaller(m_dir).Remove(), TUninstaller::Removed);
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(m_home + "/.bashrc"));
    // isSymLink() looks at the link itself; exists() follows it and would also be false for a link
    // left dangling.
    EXPECT_FALSE(QFileInfo(m_dir + "cache-link").isSymLink());
}

struct ArgumentCase {
    QStringList arguments;
    bool silent;
    QString folder;
};

TEST(UninstallArgumentsTest, SilentSwitchAndFolder)
{
    // The switch counts in either letter case and on either side of the folder: "S", "/opt/Q" and
    // "/opt/Q", "s" give the same result.
    const ArgumentCase cases[] = { { {}, false, "" },
                                   { { "s" }, true, "" },
                                   { { "S", "/opt/Q" }, true, "/opt/Q" },
                                   { { "/opt/Q", "s" }, true, "/opt/Q" },
                                   { { "/opt/Q" }, false, "/opt/Q" } };
    for (const ArgumentCase& c : cases) {
        const TUninstallArguments parsed = ParseUninstallArguments(c.arguments);
        EXPECT_EQ(parsed.Silent, c.silent) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(parsed.Folder, c.folder) << c.arguments.join(' ').toStdString();
    }
}

// Programs of the installation end, the one ignoring SIGTERM by SIGKILL after the grace
// period; a program of the same name elsewhere is left alone.
TEST(EndRunningProgramsTest, EndsOnlyTheInstallationsProgramsByPath)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString shell = QStandardPaths::findExecutable("sh");
    ASSERT_FALSE(shell.isEmpty());
    ASSERT_TRUE(QDir().mkpath(scratch.path() + "/install"));
    ASSERT_TRUE(QDir().mkpath(scratch.path() + "/elsewhere"));
    const QString ours = scratch.path() + "/install/QuorvaneBrowser";
    const QString theirs = scratch.path() + "/elsewhere/QuorvaneBrowser";
    // Copies of the shell give the processes executables with the same file name in two folders,
    // so only the full path tells them apart.
    ASSERT_TRUE(QFile::copy(shell, ours));
    ASSERT_TRUE(QFile::copy(shell, theirs));

    QProcess polite, stubborn, other;
    polite.start(ours, { "-c", "sleep 60" });
    // The empty trap makes the shell ignore SIGTERM, and the endless loop keeps it from finishing
    // by itself.
    stubborn.start(ours, { "-c", "trap '' TERM; while :; do sleep 0.1; done" });
    other.start(theirs, { "-c", "sleep 60" });
    for (QProcess* p : { &polite, &stubborn, &other })
        ASSERT_TRUE(p->waitForStarted());
    // The shell installs its trap after starting; give it the moment it needs.
    QProcess::execute(shell, { "-c", "sleep 0.3" });

    // The count of 2 is polite and stubborn, both started from the install folder; other must not
    // be included.
    EXPECT_EQ(EndRunningPrograms(ours, 1500), 2);
    EXPECT_TRUE(polite.waitForFinished(5000));
    EXPECT_TRUE(stubborn.waitForFinished(5000));
    EXPECT_EQ(other.state(), QProcess::Running);
    // Ended here because nothing else stops it before its 60 second sleep is over.
    other.kill();
    other.waitForFinished(5000);
}

} // namespace
