/*
 * Lists, classifies, deletes and writes files for the rest of the program. The functions keep no
 * state between calls and report failure through their return value alone. Listing and deletion
 * treat a symbolic link as an object of its own, so they stay inside the folder they were given.
 * Files are written under a temporary name and renamed when complete, so a failed write leaves the
 * previous content in place.
 */
#include "common/Files.h"

#include "common/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void ListFiles(const QString& folder, const QString& mask, QStringList* list)
{
    if (!list)
        return;
    const QString base = WithSlash(folder);
    // "*.*" is every name where the mask came from, also names without a dot.
    const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    // Without Hidden, names that begin with a dot would be missing; without System, broken links
    // and special files would be.
    const QFileInfoList entries = QDir(base).entryInfoList(
        { pattern }, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QFileInfo& entry : entries) {
        // isDir looks through a link, hence the second test. Listing linked folders as files also
        // keeps a link to a parent folder from causing endless recursion.
        if (entry.isDir() && !entry.isSymLink())
            ListFiles(base + entry.fileName(), mask, list);
        else
            list->append(base + entry.fileName());
    }
}

bool IsTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char block[4096];
    for (;;) {
        const qint64 n = file.read(block, sizeof block);
        // Zero means the end was reached without a zero byte; a negative count is a read error and
        // gives false.
        if (n <= 0)
            return n == 0;
        for (qint64 i = 0; i < n; ++i) {
            if (block[i] == 0)
                return false;
        }
    }
}

int FileTypeIconIndex(const QString& extension)
{
    struct Group {
        int index;
        QStringList extensions;
    };
    static const Group groups[] = {
        { 1, { ".avi", ".flv", ".mp4", ".mpg", ".mpeg" } },
        { 2, { ".doc", ".docx", ".rtf" } },
        { 3, { ".exe" } },
        { 4, { ".mp3", ".wav" } },
        { 5, { ".pdf" } },
        { 6, { ".jpg", ".jpeg", ".bmp", ".png", ".gif" } },
        { 7, { ".ppt", ".pptx" } },
        { 8, { ".rar", ".zip" } },
        { 9, { ".txt", ".ini", ".log" } },
        { 10, { ".xls", ".xlsx" } },
    };
    // The table holds lower-case extensions with their dot: ".PDF" gives 5, while "pdf" without
    // the dot gives 0, the index for unknown types.
    const QString lower = extension.toLower();
    for (const Group& group : groups) {
        if (group.extensions.contains(lower))
            return group.index;
    }
    return 0;
}

bool ShellDeleteFolder(const QString& path)
{
    // QDir takes an empty path for the current folder, so it is refused first.
    if (path.isEmpty())
        return false;
    // Without a trailing "/", a link to a folder is seen as the link itself.
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    if (info.isDir() && !info.isSymLink())
        return QDir(clean).removeRecursively();
    // A file or a link: the link goes, never what it points at.
    return QFile::remove(clean);
}

bool SaveResourceToFile(const QString& resource, const QString& name, const QString& extension,
                        const QString& folder)
{
    if (resource.isEmpty() || name.isEmpty())
        return false;
    QFile source(resource);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // The early returns below drop the temporary file and leave an existing target untouched; only
    // commit replaces it.
    QSaveFile target(WithSlash(folder) + name + extension);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    char block[65536];
    for (;;) {
        const qint64 n = source.read(block, sizeof block);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (target.write(block, n) != n)
            return false;
    }
    return target.commit();
}

bool MakePrivateFolder(const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // Cleaning removes a trailing "/", with which lstat would follow a link to the folder it
    // points at.
    const QByteArray path = QFile::encodeName(QDir::cleanPath(folder));
    struct stat info {};
    // Only a real folder of ours is changed; a planted link is left alone and refused.
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    return (info.st_mode & 0777) == 0700 || chmod(path.constData(), 0700) == 0;
}

bool WritePrivateFile(const QString& path, const QByteArray& bytes)
{
    // The temporary file sits beside the target because rename works only within one file system.
    QByteArray temp = QFile::encodeName(path) + ".XXXXXX";
    const int fd = mkstemp(temp.data()); // O_EXCL, mode 0600
    if (fd < 0)
        return false;
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    bool ok = true;
    // write may take fewer bytes than offered, so the loop carries on with the rest; an
    // interrupted call is repeated with the same piece.
    while (ok && left > 0) {
        const ssize_t n = write(fd, data, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        data += n;
        left -= n;
    }
    // The calls stand before "&& ok" so that they run after a failure too and the descriptor is
    // closed in each case. Syncing before the rename puts the bytes on disk before the name points
    // at them.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = std::rename(temp.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok)
        unlink(temp.constData());
    return ok;
}

bool ExistsNoFollow(const QString& path)
{
    const QFileInfo info(path);
    // exists follows a link and is false for one that points nowhere; isSymLink covers that case.
    return info.exists() || info.isSymLink();
}
