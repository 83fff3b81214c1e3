/*
 * Feeds archives from MakeArchive to CheckArchive and ExtractArchive and looks at what lands on
 * the disk. A table of hostile entries must be refused by both functions with nothing written,
 * while the remaining tests extract into a temporary target folder and compare file contents and
 * the lists in TExtractResult. The target lies one level inside the scratch folder, so an entry
 * that climbs out of it still ends up where a test can see it.
 */
#include "setup/Archive.h"
#include "setup/ArchiveFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// A missing file and an empty one both give an empty array, so the tests compare with content that
// is not empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The label ends up in the test's name; entries holds just the offending part, as the test puts
// the harmless file in front itself.
struct RefusedCase {
    const char* label;
    std::vector<TestEntry> entries;
};

class ArchiveRefusalTest : public ::testing::TestWithParam<RefusedCase> {};

// Each archive starts with a harmless file: a refusal must come before anything is written.
TEST_P(ArchiveRefusalTest, NothingIsWritten)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString target = scratch.path() + "/target/";
    // The folder "inner" exists beforehand, so that "inner/../../escaped.txt" is a path the system
    // could really follow: from target/inner two steps up, to escaped.txt in the scratch folder.
    ASSERT_TRUE(QDir().mkpath(target + "inner"));
    std::vector<TestEntry> entries { { TestEntry::File, "first.txt", "first" } };
    entries.insert(entries.end(), GetParam().entries.begin(), GetParam().entries.end());
    const QByteArray archive = MakeArchive(entries);

    QString error;
    // The check and the extraction are tried one after the other on the same bytes, as the
    // extraction has to refuse by itself too.
    EXPECT_FALSE(CheckArchive(archive, &error));
    EXPECT_FALSE(error.isEmpty());
    TExtractResult result;
    EXPECT_FALSE(ExtractArchive(archive, target, {}, &result));
    EXPECT_FALSE(QFileInfo::exists(target + "first.txt"));
    // "target" must be the only name in the scratch folder; an escaped file, hidden ones included,
    // would show up as a second one.
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList { "target" });
    EXPECT_TRUE(result.Created.isEmpty());
}

// A link's target counts from the folder the link is in: "inner/up" to "../../escaped" leads from
// target/inner to the scratch folder, and "up" to ".." is the scratch folder itself.
INSTANTIATE_TEST_SUITE_P(
    Entries, ArchiveRefusalTest,
    ::testing::Values(RefusedCase { "absolute", { { TestEntry::File, "/tmp/qb-absolute-entry", "x" } } },
                      RefusedCase { "dotdot", { { TestEntry::File, "../escaped.txt", "x" } } },
                      RefusedCase { "inner dotdot", { { TestEntry::File, "inner/../../escaped.txt", "x" } } },
                      RefusedCase { "absolute link", { { TestEntry::Symlink, "etc", "/etc" } } },
                      RefusedCase { "climbing link", { { TestEntry::Symlink, "inner/up", "../../escaped" } } },
                      RefusedCase { "parent link", { { TestEntry::Symlink, "up", ".." } } },
                      RefusedCase { "hard link out", { { TestEntry::Hardlink, "h", "../escaped" } } },
                      RefusedCase { "fifo", { { TestEntry::Fifo, "pipe", "" } } }),
    [](const ::testing::TestParamInfo<RefusedCase>& info) {
        std::string name = info.param.label;
        // Test names may hold only letters, digits and underscores, so "hard link out" becomes
        // "hard_link_out".
        for (char& c : name)
            c = c == ' ' ? '_' : c;
        return name;
    });

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_scratch.isValid());
        // The slash at the end matters: the tests append entry names to m_target directly.
        m_target = m_scratch.path() + "/target/";
        ASSERT_TRUE(QDir().mkpath(m_target));
    }
    QTemporaryDir m_scratch;
    QString m_target;
};

TEST_F(ArchiveTest, UnpacksFoldersFilesAndLinksThatStayInside)
{
    // "res" has no entry of its own and must be made for its files. The link "res/data" goes up
    // one step but only to the target folder, so it stays inside and is allowed.
    const QByteArray archive = MakeArchive({ { TestEntry::Folder, "dat", "" },
                                             { TestEntry::File, "dat/data.dat", "delivered" },
                                             { TestEntry::File, "res/sound.wav", "RIFF" },
                                             { TestEntry::Symlink, "res/alias.wav", "sound.wav" },
                                             { TestEntry::Symlink, "res/data", "../dat/data.dat" },
                                             { TestEntry::File, "程序 文件", "中文" } });
    TExtractResult result;
    ASSERT_TRUE(ExtractArchive(archive, m_target, {}, &result)) << result.Error.toStdString();
    EXPECT_EQ(ReadAll(m_target + "dat/data.dat"), "delivered");
    EXPECT_EQ(ReadAll(m_target + "res/alias.wav"), "RIFF");
    EXPECT_EQ(ReadAll(m_target + "res/data"), "delivered");
    EXPECT_EQ(ReadAll(m_target + "程序 文件"), "中文");
    // Folders names only the folder that has an entry, while Files takes in the links too and
    // keeps the archive's order.
    EXPECT_EQ(result.Folders, QStringList { "dat" });
    EXPECT_EQ(result.Files, (QStringList { "dat/data.dat", "res/sound.wav", "res/alias.wav", "res/data", "程序 文件" }));
    // Everything was new, the implicit folder "res" included.
    EXPECT_TRUE(result.Created.contains(m_target + "res"));
    EXPECT_TRUE(result.Created.contains(m_target + "dat/data.dat"));
}

TEST_F(ArchiveTest, ReplacesFilesButKeepsTheListedOnes)
{
    ASSERT_TRUE(QDir().mkpath(m_target + "dat"));
    QFile old(m_target + "program");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old program");
    old.close();
    QFile user(m_target + "dat/data.dat");
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("user data");
    user.close();

    const QByteArray archive = MakeArchive({ { TestEntry::File, "program", "new program" },
                                             { TestEntry::File, "dat/data.dat", "delivered" } });
    TExtractOptions options;
    // The name is written as in the archive, relative to the target folder.
    options.KeepExisting << "dat/data.dat";
    TExtractResult result;
    ASSERT_TRUE(ExtractArchive(archive, m_target, options, &result)) << result.Error.toStdString();
    EXPECT_EQ(ReadAll(m_target + "program"), "new program");
    EXPECT_EQ(ReadAll(m_target + "dat/data.dat"), "user data");
    // Created is for paths that were not there before. Both files and "dat" existed, so even the
    // overwritten program is absent from it.
    EXPECT_TRUE(result.Created.isEmpty());
    // A file that was kept still counts among the archive's files.
    EXPECT_TRUE(result.Files.contains("dat/data.dat"));
}

// A link planted in the target must not carry an entry out of it.
TEST_F(ArchiveTest, NeverWritesThroughALinkInTheTarget)
{
    const QString outside = m_scratch.path() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link(outside, m_target + "dat"));
    // The archive itself is harmless here, so the refusal has to come from looking at the target
    // folder and not from the entry names.
    const QByteArray archive = MakeArchive({ { TestEntry::File, "dat/data.dat", "delivered" } });
    TExtractResult result;
    EXPECT_FALSE(ExtractArchive(archive, m_target, {}, &result));
    EXPECT_FALSE(QFileInfo::exists(outside + "/data.dat"));
}

TEST_F(ArchiveTest, UnreadableArchiveIsAnError)
{
    TExtractResult result;
    // Plain text in place of an archive must give an error message and leave the target empty, not
    // pass as an archive without entries.
    EXPECT_FALSE(ExtractArchive(QByteArray("not an archive at all"), m_target, {}, &result));
    EXPECT_FALSE(result.Error.isEmpty());
    EXPECT_TRUE(QDir(m_target).isEmpty());
}

} // namespace
