/*
 * Lets one holder at a time use a path: the constructor waits while the path is in a shared set
 * and then enters it, and the destructor removes it and wakes the waiters.
 */
#include "download/FileClaim.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

namespace {

std::mutex& ClaimLock()
{
    static std::mutex lock;
    return lock;
}

std::condition_variable& ClaimReleased()
{
    static std::condition_variable released;
    return released;
}

std::set<QString>& Claimed()
{
    static std::set<QString> claimed;
    return claimed;
}

} // namespace

// The key is compared as text: "/a/x/../b.zip" and "/a/b.zip" are one claim, but symbolic links
// are not resolved.
TFileClaim::TFileClaim(const QString& path, const std::function<bool()>& keepWaiting)
    : m_key(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
{
    std::unique_lock<std::mutex> guard(ClaimLock());
    while (Claimed().count(m_key)) {
        // Asked only while the path is taken, and with the lock held, so keepWaiting must not make
        // or destroy a claim itself.
        if (!keepWaiting())
            return;
        // keepWaiting reads a flag set without this lock, so wake up to look at it.
        ClaimReleased().wait_for(guard, std::chrono::milliseconds(50));
    }
    Claimed().insert(m_key);
    m_held = true;
}

TFileClaim::~TFileClaim()
{
    // A claim that gave up must not erase the entry, which belongs to another holder.
    if (!m_held)
        return;
    {
        std::lock_guard<std::mutex> guard(ClaimLock());
        Claimed().erase(m_key);
    }
    // Waiters for different paths share one condition, so all are woken and each checks its own
    // key.
    ClaimReleased().notify_all();
}
