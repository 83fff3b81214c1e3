/*
 * Tests file listing, text detection, icon lookup, deletion, resource copying and private files
 * against real temporary folders. FilesTest builds one tree whose names and link hit the edge
 * cases: a file without an extension, a hidden file, an upper-case extension, a folder that looks
 * like a text file, and a link that leads out of the tree. The contents behind that link are
 * checked after deletions, to show that links are not followed.
 */
#include "common/Files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    // Drops the last path part to get the folder: "/t/sub/b.TXT" gives "/t/sub".
    QDir().mkpath(path.section('/', 0, -2));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Both sides are sorted so that the comparison does not depend on the order in which files are
// listed.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_root = m_dir.path() + "/";
        Write(m_root + "a.txt", "a");
        Write(m_root + "NOEXT", "n");
        Write(m_root + ".hidden.txt", "h");
        Write(m_root + "sub/b.TXT", "b");
        Write(m_root + "sub/c.log", "c");
        Write(m_root + "sub/deeper/d.txt", "d");
        Write(m_root + "dir.txt/e.txt", "e");
        // Lies beside the temporary folder, not in it, so that it outlives the deletion of the
        // tree. QTemporaryDir does not remove it, hence TearDown.
        Write(m_dir.path() + "-outside/x.txt", "x");
        QFile::link(m_dir.path() + "-outside", m_root + "link");
    }
    void TearDown() override { QDir(m_dir.path() + "-outside").removeRecursively(); }

    QTemporaryDir m_dir;
    QString m_root;
};

TEST_F(FilesTest, ListFilesWithEveryNameMask)
{
    // The entry already in the list must remain, as results are appended. "*.*" also has to match
    // NOEXT, and the link is listed as an entry without x.txt behind it.
    QStringList list { "kept" };
    ListFiles(m_dir.path(), "*.*", &list);
    EXPECT_EQ(Sorted(list), Sorted({ "kept", m_root + "a.txt", m_root + "NOEXT", m_root + ".hidden.txt",
                                     m_root + "sub/b.TXT", m_root + "sub/c.log", m_root + "sub/deeper/d.txt",
                                     m_root + "dir.txt/e.txt", m_root + "link" }));
}

TEST_F(FilesTest, ListFilesMaskAlsoDecidesWhichFoldersAreEntered)
{
    QStringList list;
    ListFiles(m_root, "*.txt", &list);
    // "sub" does not match, so b.TXT and d.txt stay unlisted; the folder "dir.txt" is entered.
    EXPECT_EQ(Sorted(list), Sorted({ m_root + "a.txt", m_root + ".hidden.txt", m_root + "dir.txt/e.txt" }));
}

TEST_F(FilesTest, ListFilesWithoutListOrFolder)
{
    ListFiles(m_root, "*.*", nullptr);
    QStringList list;
    ListFiles(m_root + "missing", "*.*", &list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(FilesTest, IsTextFile)
{
    Write(m_root + "empty", "");
    // The explicit length of 9 keeps the bytes after the zero, where a plain C string would stop
    // at "text".
    Write(m_root + "zero", QByteArray("text\0more", 9));
    // A zero byte after 10000 others must still be found, so checking just the start of a file is
    // not enough.
    Write(m_root + "late-zero", QByteArray(10000, 'x') + QByteArray(1, '\0'));
    Write(m_root + "utf8", QStringLiteral("中文").toUtf8());
    EXPECT_TRUE(IsTextFile(m_root + "empty"));
    EXPECT_TRUE(IsTextFile(m_root + "utf8"));
    EXPECT_FALSE(IsTextFile(m_root + "zero"));
    EXPECT_FALSE(IsTextFile(m_root + "late-zero"));
    EXPECT_FALSE(IsTextFile(m_root + "missing"));
}

// Index 0 stands for an unknown extension. Case does not matter, but the leading dot does: ".pdf"
// gives 5 and "pdf" gives 0.
TEST(FileTypeIconIndex, Table)
{
    const struct {
        const char* extension;
        int index;
    } cases[] = {
        { ".avi", 1 }, { ".MPEG", 1 }, { ".docx", 2 }, { ".rtf", 2 }, { ".exe", 3 }, { ".wav", 4 },
        { ".pdf", 5 }, { ".Png", 6 }, { ".gif", 6 }, { ".pptx", 7 }, { ".zip", 8 }, { ".rar", 8 },
        { ".log", 9 }, { ".ini", 9 }, { ".xlsx", 10 }, { ".7z", 0 }, { "pdf", 0 }, { "", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileTypeIconIndex(c.extension), c.index) << c.extension;
}

TEST_F(FilesTest, ShellDeleteFolderRemovesTheTreeButNotWhatALinkPointsAt)
{
    EXPECT_TRUE(ShellDeleteFolder(m_root));
    EXPECT_FALSE(QFileInfo::exists(m_root));
    EXPECT_TRUE(QFile::exists(m_dir.path() + "-outside/x.txt"));
    // The folder is already gone, and deleting a missing one reports failure.
    EXPECT_FALSE(ShellDeleteFolder(m_root));
}

TEST_F(FilesTest, ShellDeleteFolderOnALinkRemovesOnlyTheLink)
{
    // With a trailing slash the system would resolve the path to the linked folder, so the slash
    // must not decide what gets deleted.
    EXPECT_TRUE(ShellDeleteFolder(m_root + "link/"));
    EXPECT_FALSE(QFileInfo(m_root + "link").isSymLink());
    EXPECT_TRUE(QFile::exists(m_dir.path() + "-outside/x.txt"));
}

TEST_F(FilesTest, SaveResourceToFileReplacesTheTarget)
{
    // The embedded zero shows that the copy goes by length and not by a terminator.
    const QByteArray payload = QByteArray(200000, 'p') + QByteArray("\0end", 4);
    Write(m_root + "payload.bin", payload);
    Write(m_root + "out/Rar.exe", "old and longer content");
    // The target is folder, name and extension joined: "out" plus "Rar" plus ".exe" gives
    // out/Rar.exe.
    ASSERT_TRUE(SaveResourceToFile(m_root + "payload.bin", "Rar", ".exe", m_root + "out"));
    QFile result(m_root + "out/Rar.exe");
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), payload);

    EXPECT_FALSE(SaveResourceToFile("", "Rar", ".exe", m_root));
    EXPECT_FALSE(SaveResourceToFile(m_root + "payload.bin", "", ".exe", m_root));
    EXPECT_FALSE(SaveResourceToFile(":/no/such/resource", "x", ".bin", m_root));
    // A source that cannot be read must not leave an empty target behind.
    EXPECT_FALSE(QFile::exists(m_root + "x.bin"));
}

} // namespace

TEST(PrivateFiles, FoldersAndFilesAreTheOwnersAloneAndALinkIsReplacedNotFollowed)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("data/cache");
    // The parent "data" is missing as well, so the whole path has to be created.
    ASSERT_TRUE(MakePrivateFolder(folder));
    // No group or other bits (0x0077 in Qt's flags); the owner's all there.
    EXPECT_EQ(int(QFile::permissions(folder) & 0x0077), 0);
    EXPECT_TRUE(QFile::permissions(folder) & QFile::ExeOwner);

    // A link planted where the file goes: the file it points at stays untouched.
    const QString victim = dir.filePath("victim.txt");
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    const QString path = folder + "/cookies.txt";
    ASSERT_TRUE(QFile::link(victim, path));
    ASSERT_TRUE(WritePrivateFile(path, "secret\n"));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("secret\n"));
    EXPECT_EQ(int(written.permissions() & 0x0077), 0);
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    // QDir::Hidden is included so that a leftover with a leading dot would be counted too.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
}
