/*
 * Checks CreateFreeFile and OpenOwnFile against real files in a temporary folder. The first picks
 * a path that is not yet taken and creates it; the second opens a path for writing and hands back
 * a descriptor, or -1. Both tests also put a symbolic link where a download would go, and the file
 * it points to must keep its bytes.
 */
#include "download/NewFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    // The marker keeps a file that cannot be opened apart from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(NewFile, ANewDownloadTakesTheNextFreeNameAndReplacesNothing)
{
    QTemporaryDir dir;
    const QString wanted = dir.filePath("report.pdf");
    EXPECT_EQ(CreateFreeFile(wanted), wanted);
    Write(wanted, "first");
    EXPECT_EQ(CreateFreeFile(wanted), dir.filePath("report (1).pdf"));
    // Nothing was written to "report (1).pdf", yet this call moves on to (2): the call itself
    // creates the file and so takes the name.
    EXPECT_EQ(CreateFreeFile(wanted), dir.filePath("report (2).pdf"));
    EXPECT_EQ(Read(wanted), QByteArray("first"));
    EXPECT_EQ(CreateFreeFile(dir.filePath("README")), dir.filePath("README"));
    EXPECT_EQ(CreateFreeFile(dir.filePath("README")), dir.filePath("README (1)"));

    // A link planted under the name, even one to nowhere, is passed over and left alone.
    const QString victim = dir.filePath("victim");
    Write(victim, "keep");
    ASSERT_TRUE(QFile::link(victim, dir.filePath("notes.txt")));
    ASSERT_TRUE(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling.txt")));
    EXPECT_EQ(CreateFreeFile(dir.filePath("notes.txt")), dir.filePath("notes (1).txt"));
    EXPECT_EQ(CreateFreeFile(dir.filePath("dangling.txt")), dir.filePath("dangling (1).txt"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
    EXPECT_EQ(Read(victim), QByteArray("keep"));

    // A missing folder gives an empty path instead of a count that goes on through (1), (2) and so
    // on.
    EXPECT_TRUE(CreateFreeFile(dir.filePath("no/such/folder/x.bin")).isEmpty());
}

TEST(NewFile, ADownloadNeverWritesThroughALinkAtItsPath)
{
    QTemporaryDir dir;
    const QString victim = dir.filePath("bashrc");
    Write(victim, "keep");
    const QString path = dir.filePath("notes.txt");
    ASSERT_TRUE(QFile::link(victim, path));
    for (const bool truncate : { true, false }) {
        const int fd = OpenOwnFile(path, truncate);
        EXPECT_EQ(fd, -1) << truncate;
        if (fd >= 0)
            ::close(fd);
    }
    EXPECT_EQ(Read(victim), QByteArray("keep"));

    const QString own = dir.filePath("own.bin");
    const int fd = OpenOwnFile(own, true);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    EXPECT_EQ(Read(own), QByteArray("abc"));
}

} // namespace
