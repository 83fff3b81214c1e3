#include "download/NewFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kMaxNumbered = 999;

// "dir/name (n).ext" for "dir/name.ext"; a name whose only dot leads keeps it whole.
QString Numbered(const QString& path, int n)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf('.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return info.path() + '/' + stem + QStringLiteral(" (%1)").arg(n) + extension;
}

} // namespace

QString CreateFreeFile(const QString& path)
{
    for (int n = 0; n <= kMaxNumbered; ++n) {
        const QString candidate = n == 0 ? path : Numbered(path, n);
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        // Taken (by a file, a folder or a link): try the next number; anything else is final.
        if (errno != EEXIST && errno != ELOOP && errno != EISDIR)
            return QString();
    }
    return QString();
}

int OpenOwnFile(const QString& path, bool truncate)
{
    const int flags = (truncate ? O_WRONLY | O_TRUNC : O_RDWR) | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    return ::open(QFile::encodeName(path).constData(), flags, 0666);
}
