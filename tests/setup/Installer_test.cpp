/*
 * Runs TInstaller without a window and compares the disk before and after. The fixture supplies a
 * temporary home, a prefix that does not exist yet, a sound payload and an installer whose library
 * check is replaced, so that the packages of the machine do not decide the result. One test
 * follows a first installation and a second over it, down to the manifest. The others make the
 * installation fail in different ways and expect prefix and home to be as they were.
 */
#include "setup/ArchiveFixture.h"
#include "setup/Installer.h"
#include "setup/Manifest.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// False also when fewer bytes are taken than given, so the tests can assert on it while preparing
// files.
bool WriteFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Every path below the folder, links not followed.
QStringList Tree(const QString& folder)
{
    QStringList paths;
    // System brings in dangling links and special files as well, which would otherwise go
    // unnoticed as leftovers.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next().mid(folder.size());
    // The order in which a folder is read is not fixed; sorting lets two listings be compared as
    // lists.
    paths.sort();
    return paths;
}

class InstallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        m_home = m_scratch.path() + "/home";
        ASSERT_TRUE(QDir().mkpath(m_home));
        m_envHome = std::make_unique<ScopedEnv>("HOME", m_home.toUtf8());
        m_envData = std::make_unique<ScopedEnv>("XDG_DATA_HOME", (m_home + "/.local/share").toUtf8());
        m_envConfig = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (m_home + "/.config").toUtf8());
        // Neither the prefix nor the folder in it is made here, so the installer has to create two
        // levels and, after a failure, remove both. The space in the folder name puts the quoting
        // in the shortcuts to the test.
        m_prefix = m_scratch.path() + "/prefix/";
        m_installDir = m_prefix + "Quorvane Browser/";
    }

    // The parameter changes only the browser's content, which tells a second installation from the
    // first.
    static QByteArray Payload(const QByteArray& bigFile = "program")
    {
        return MakeArchive({ { TestEntry::File, "QuorvaneBrowser", bigFile },
                             { TestEntry::File, "UnInstall", "uninstaller" },
                             { TestEntry::Folder, "dat", "" },
                             { TestEntry::File, "dat/data.dat", "delivered" },
                             { TestEntry::Folder, "res", "" },
                             { TestEntry::File, "res/finished.wav", "RIFF" } });
    }

    TInstaller Installer() const
    {
        TInstaller installer(m_installDir);
        // Reports every library as present; a test about missing ones sets its own function.
        installer.LibraryPresent = [](const QString&) { return true; };
        return installer;
    }

    QTemporaryDir m_scratch;
    QString m_home;
    QString m_prefix;
    QString m_installDir;
    std::unique_ptr<ScopedEnv> m_envHome, m_envData, m_envConfig;
};

TEST_F(InstallerTest, InstallsTheLayoutEntriesAndManifestAndKeepsTheUserDatabaseOnReinstall)
{
    TInstaller installer = Installer();
    QString error;
    // The null pointer stands for an installation without a cancel flag.
    ASSERT_TRUE(installer.Install(Payload(), nullptr, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(m_installDir + "QuorvaneBrowser"), "program");
    EXPECT_EQ(ReadAll(m_installDir + "dat/data.dat"), "delivered");
    EXPECT_TRUE(QFileInfo(installer.DesktopShortcut()).isFile());
    // The quotes are part of the expected text, since the program's path contains a space.
    EXPECT_TRUE(ReadAll(installer.DesktopShortcut()).contains("Exec=\"" + installer.ProgramPath().toUtf8() + "\""));
    EXPECT_TRUE(ReadAll(installer.UninstallShortcut()).contains("Name=卸载Quorvane浏览器"));
    EXPECT_TRUE(ReadAll(installer.UninstallShortcut()).contains(installer.UninstallerPath().toUtf8()));
    EXPECT_TRUE(ReadAll(m_home + "/.config/mimeapps.list").contains("x-scheme-handler/http=QuorvaneBrowser.desktop"));

    TManifest manifest;
    ASSERT_TRUE(manifest.Load(installer.ManifestPath()));
    const QList<TManifest::Item> items = manifest.Items();
    // Looks for kind and path together, so a folder listed as a file does not count.
    auto listed = [&](TManifest::Kind kind, const QString& path) {
        return items.contains(TManifest::Item { kind, path });
    };
    EXPECT_TRUE(listed(TManifest::File, m_installDir + "QuorvaneBrowser"));
    EXPECT_TRUE(listed(TManifest::File, m_installDir + "dat/data.dat"));
    EXPECT_TRUE(listed(TManifest::Folder, m_installDir + "dat"));
    // Both the installation folder and the prefix above it were made by the installation.
    EXPECT_TRUE(listed(TManifest::Folder, QDir::cleanPath(m_installDir)));
    EXPECT_TRUE(listed(TManifest::Folder, QDir::cleanPath(m_prefix)));
    // The payload has no "cache" entry: the manifest has to name this folder although the archive
    // does not deliver it.
    EXPECT_TRUE(listed(TManifest::Tree, m_installDir + "cache"));
    EXPECT_TRUE(listed(TManifest::Entry, installer.DesktopShortcut()));
    EXPECT_TRUE(listed(TManifest::Entry, installer.UninstallShortcut()));
    EXPECT_TRUE(listed(TManifest::Entry, m_home + "/.local/share/applications/QuorvaneBrowser.desktop"));

    // The second payload carries "delivered" under the same name again, so this text survives only
    // if the installer keeps the existing file.
    ASSERT_TRUE(WriteFile(m_installDir + "dat/data.dat", "favorites of the user"));
    ASSERT_TRUE(installer.Install(Payload("program 2"), nullptr, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(m_installDir + "QuorvaneBrowser"), "program 2");
    EXPECT_EQ(ReadAll(m_installDir + "dat/data.dat"), "favorites of the user");
    TManifest again;
    ASSERT_TRUE(again.Load(installer.ManifestPath()));
    // What the first installation created is still listed after the second.
    EXPECT_TRUE(again.Items().contains(TManifest::Item { TManifest::Folder, QDir::cleanPath(m_prefix) }));
    // The same number of items means that the second run neither lost a path nor listed one twice.
    EXPECT_EQ(again.Items().size(), items.size());
}

TEST_F(InstallerTest, MissingSystemLibrariesAreNamedAndNothingIsInstalled)
{
    TInstaller installer(m_installDir);
    // Makes the WebEngine libraries and gumbo missing. The message is expected to name Debian
    // packages and not the library files: "libgumbo.so.1" appears as "libgumbo1".
    installer.LibraryPresent = [](const QString& soname) {
        return !soname.startsWith("libQt5WebEngine") && soname != "libgumbo.so.1";
    };
    QString error;
    EXPECT_FALSE(installer.Install(Payload(), nullptr, &error));
    EXPECT_TRUE(error.contains("libqt5webenginewidgets5 libqt5webenginecore5 libgumbo1")) << error.toStdString();
    // Not even the prefix may exist, and the home folder must be empty, shortcuts included.
    EXPECT_FALSE(QFileInfo::exists(m_prefix));
    EXPECT_TRUE(Tree(m_home).isEmpty());
}

TEST_F(InstallerTest, FolderThatCannotBeMadeOrIsForbiddenIsRefused)
{
    ASSERT_TRUE(WriteFile(m_scratch.path() + "/a-file", "x"));
    // The first folder cannot be made because "a-file" is a regular file; root and the home folder
    // exist but are not allowed. All three must give the same message.
    for (const QString& folder : { m_scratch.path() + "/a-file/sub/", QString("/"), m_home + "/" }) {
        TInstaller installer(folder);
        installer.LibraryPresent = [](const QString&) { return true; };
        QString error;
        EXPECT_FALSE(installer.Install(Payload(), nullptr, &error)) << folder.toStdString();
        EXPECT_EQ(error, SetupText::BadFolder());
    }
    EXPECT_TRUE(Tree(m_home).isEmpty());
}

TEST_F(InstallerTest, HostileArchiveInstallsNothing)
{
    // The sound program file comes before the link to "/etc", so an installer that only stopped at
    // the bad entry would leave something behind.
    const QByteArray hostile = MakeArchive({ { TestEntry::File, "QuorvaneBrowser", "program" },
                                             { TestEntry::Symlink, "dat", "/etc" } });
    QString error;
    EXPECT_FALSE(Installer().Install(hostile, nullptr, &error));
    EXPECT_FALSE(QFileInfo::exists(m_prefix));
}

// A file size limit makes writes fail the way a full disk does.
TEST_F(InstallerTest, FullDiskLeavesNoHalfInstallationAndTheEarlierOneIntact)
{
    TInstaller installer = Installer();
    QString error;
    ASSERT_TRUE(installer.Install(Payload(), nullptr, &error)) << error.toStdString();
    ASSERT_TRUE(WriteFile(m_installDir + "dat/data.dat", "favorites of the user"));
    const QByteArray manifestBefore = ReadAll(installer.ManifestPath());
    // Taken after the user's change, so the comparison at the end covers the state just before the
    // failing run.
    const QStringList before = Tree(m_prefix);

    const QByteArray big(4 * 1024 * 1024, 'x');
    // The small new file comes first, so there is something to take back when the program fails:
    // its 4194304 bytes exceed the limit of 1048576.
    const QByteArray bigger = MakeArchive({ { TestEntry::File, "res/new-sound.wav", "RIFF" },
                                            { TestEntry::File, "QuorvaneBrowser", big } });
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit limit = old;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again.
    limit.rlim_cur = 1024 * 1024;
    // By default this signal ends the process. When it is ignored, the write fails with an error
    // that the installer can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool ok = installer.Install(bigger, nullptr, &error);
    // Put back before the checks, so that neither an early return nor a later write in this
    // process meets the limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    // With an empty detail the text is just the fixed beginning of the message, so the reason
    // after it may vary.
    EXPECT_TRUE(error.startsWith(SetupText::Failed(""))) << error.toStdString();
    EXPECT_EQ(ReadAll(installer.ManifestPath()), manifestBefore);
    EXPECT_EQ(ReadAll(m_installDir + "QuorvaneBrowser"), "program");
    EXPECT_EQ(ReadAll(m_installDir + "dat/data.dat"), "favorites of the user");
    // Also catches what the single checks above would miss, such as the new sound file or a
    // temporary file left behind.
    EXPECT_EQ(Tree(m_prefix).join('\n').toStdString(), before.join('\n').toStdString());
}

TEST_F(InstallerTest, CancelTakesBackWhatWasLaidDown)
{
    // Set before the installation starts, so the result does not depend on timing.
    std::atomic<bool> cancel { true };
    QString error;
    EXPECT_FALSE(Installer().Install(Payload(), &cancel, &error));
    EXPECT_FALSE(QFileInfo::exists(m_prefix));
    EXPECT_TRUE(Tree(m_home).isEmpty());
}

} // namespace
