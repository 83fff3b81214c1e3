/*
 * Guards a URL across processes with flock on a file named by the URL's key. TryTake checks the
 * folder, opens the file and locks it without waiting; the object it returns keeps the descriptor,
 * and with it the lock, until its destructor.
 */
#include "download/DownloadLock.h"

#include "download/DownloadKey.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool TDownloadLock::PrepareFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(folder);
    // A folder left by an earlier run gives EEXIST, which is fine here: the lstat below judges
    // what is really there.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
}

std::unique_ptr<TDownloadLock> TDownloadLock::TryTake(const QString& folder, const QString& url)
{
    if (!PrepareFolder(folder))
        return nullptr;
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + DownloadKey(url) + QStringLiteral(".lock"));
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, which would hold
    // the lock on after this object is gone.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    // flock belongs to the open file, so a second lock of this process conflicts too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<TDownloadLock>(new TDownloadLock(fd));
}

TDownloadLock::~TDownloadLock()
{
    ::close(m_fd);
}
