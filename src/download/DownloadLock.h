#pragma once

#include <QString>

#include <memory>

// Marks a download as owned by this browser process: an advisory lock on a file of its
// own in a private folder. The system drops the lock when the process ends in any way, so
// a row whose lock can be taken has no running owner, and its "downloading" state is stale.
class TDownloadLock {
public:
    // Null when the lock is held elsewhere (another process, or another lock of this one)
    // or cannot be made.
    static std::unique_ptr<TDownloadLock> TryTake(const QString& folder, const QString& url);
    ~TDownloadLock();
    TDownloadLock(const TDownloadLock&) = delete;
    TDownloadLock& operator=(const TDownloadLock&) = delete;

    // Makes the private folder (0700) when missing; false when it is not a folder of this
    // user (a link included).
    static bool PrepareFolder(const QString& folder);

private:
    explicit TDownloadLock(int fd)
        : m_fd(fd)
    {
    }
    int m_fd;
};
