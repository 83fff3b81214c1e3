/*
 * Fetches site icons on background threads and stores them as files. RequestIcon answers at once
 * when the file exists; otherwise it queues a job, which a worker takes, tries against several
 * addresses in Fetch and reports through Announce. m_active maps each icon file in work to a bit
 * mask of the kinds waiting for it, so a second request joins the first. m_failedAt holds back
 * pages that failed lately. One mutex guards this shared state and the settings, and is never held
 * during a transfer or an announcement.
 */
#include "favorites/FavIconDownload.h"

#include "common/HttpClient.h"
#include "common/Messages.h"
#include "common/Paths.h"
#include "common/Text.h"
#include "common/Url.h"
#include "favorites/IconPicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace {

qint64 SteadyMs()
{
    // The static is initialised once even when several threads arrive together. An elapsed timer
    // is used because retry times must not jump when the system clock is changed.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

TFavIconDownload::TFavIconDownload(QObject* notify, QObject* parent)
    : QObject(parent)
    , m_notify(notify)
    , m_clock(&SteadyMs)
    , m_validator(&IsIconPicture)
{
    // The threads start in the body, when the clock and validator they use are already set.
    for (int i = 0; i < kWorkers; ++i) {
        QThread* thread = QThread::create([this] { WorkerLoop(); });
        thread->start(QThread::LowestPriority);
        m_threads.push_back(thread);
    }
}

TFavIconDownload::~TFavIconDownload()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stopping = true;
        m_queue.clear();
        // These pointers are still valid: a worker removes its client under this same lock before
        // the client is destroyed.
        for (THttpClient* client : m_running)
            client->Abort();
    }
    m_wake.notify_all();
    for (QThread* thread : m_threads) {
        // The lock has been released by now; a worker needs it to finish, so waiting while holding
        // it would deadlock.
        thread->wait();
        delete thread;
    }
}

void TFavIconDownload::SetClock(Clock clock)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_clock = std::move(clock);
}

void TFavIconDownload::SetValidator(Validator validator)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // An empty validator brings back the default check, so TryCandidate always has one to call.
    m_validator = validator ? std::move(validator) : Validator(&IsIconPicture);
}

void TFavIconDownload::SetTimeouts(int connectMs, int readMs, int totalMs)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_connectMs = connectMs;
    m_readMs = readMs;
    m_totalMs = totalMs;
}

int TFavIconDownload::Pending() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Entries leave m_active only when a worker is done, so this counts queued and running jobs
    // alike.
    return m_active.size();
}

bool TFavIconDownload::RecentlyFailed(const QString& pageUrl) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_failedAt.constFind(pageUrl);
    return it != m_failedAt.constEnd() && m_clock() - *it < kRetryAfterMs;
}

void TFavIconDownload::RequestIcon(const QString& pageUrl, const QString& iconFile, int kind)
{
    if (pageUrl.toLower() == QLatin1String("about:blank") || pageUrl.isEmpty())
        return;
    const QString file = iconFile.isEmpty() ? UserDataDir + FaviconFileName(pageUrl) : iconFile;
    if (QFileInfo(file).isFile()) {
        // Kinds travel as bits: kind 0 is 1, kind 1 is 2, and a mask of 3 means both.
        Announce(pageUrl, file, 1u << kind);
        return;
    }
    // Only http and https pages have an icon to fetch.
    const QString lower = pageUrl.trimmed().toLower();
    if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")))
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_stopping)
            return;
        auto running = m_active.find(file);
        if (running != m_active.end()) {
            *running |= 1u << kind;
            return;
        }
        auto failed = m_failedAt.find(pageUrl);
        if (failed != m_failedAt.end()) {
            if (m_clock() - *failed < kRetryAfterMs)
                return;
            m_failedAt.erase(failed);
        }
        // A request dropped for a full queue leaves no failure mark, so the page can be asked for
        // again at once.
        if (int(m_queue.size()) >= kMaxQueued)
            return;
        // Both entries are made under one lock, so a worker that takes the job finds its mask.
        m_active.insert(file, 1u << kind);
        m_queue.push_back(Job { pageUrl, file, 0 });
    }
    m_wake.notify_one();
}

void TFavIconDownload::Announce(const QString& pageUrl, const QString& iconFile, unsigned kinds)
{
    for (int kind = 0; kind < 2; ++kind) {
        if (!(kinds & (1u << kind)))
            continue;
        // postEvent may be called from any thread and takes ownership of the event. The signal
        // below is emitted on the calling thread, which is a worker's after a download.
        if (m_notify)
            QCoreApplication::postEvent(m_notify, new MessageEvent(WM_FAVICON_READY, kind, 0));
        Q_EMIT IconReady(pageUrl, iconFile, kind);
    }
}

void TFavIconDownload::WorkerLoop()
{
    for (;;) {
        Job job;
        // Declared outside the locked block, so the client outlives its entry in m_running.
        THttpClient client;
        {
            std::unique_lock<std::mutex> guard(m_lock);
            // The condition is tested under the lock before sleeping and after each wake-up, so
            // neither an early stop nor a spurious wake-up is mishandled.
            m_wake.wait(guard, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            job = m_queue.front();
            m_queue.pop_front();
            m_running.push_back(&client);
            client.SetConnectTimeout(m_connectMs);
            client.SetReadTimeout(m_readMs);
        }
        bool ok = false;
        // An exception leaving the thread function would end the whole program; here it counts as
        // a failed fetch.
        try {
            ok = Fetch(job, client);
        } catch (...) {
            ok = false;
        }
        unsigned kinds = 0;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_running.erase(std::find(m_running.begin(), m_running.end(), &client));
            // Taking the mask only now picks up kinds that joined during the transfer. Later
            // requests find the file on disk or the failure mark.
            kinds = m_active.take(job.iconFile);
            if (m_stopping)
                return;
            if (!ok) {
                const qint64 now = m_clock();
                // Old marks go once the list grows, so a long session does not collect them.
                if (m_failedAt.size() > 4096) {
                    for (auto it = m_failedAt.begin(); it != m_failedAt.end();) {
                        if (now - *it >= kRetryAfterMs)
                            it = m_failedAt.erase(it);
                        else
                            ++it;
                    }
                }
                m_failedAt.insert(job.pageUrl, now);
            }
        }
        // Announced without the lock, because a slot run directly may call RequestIcon or Pending,
        // and the mutex is not recursive.
        if (ok)
            Announce(job.pageUrl, job.iconFile, kinds);
    }
}

bool TFavIconDownload::Fetch(const Job& job, THttpClient& client)
{
    bool pageOk = false;
    const QByteArray page = Download(job.pageUrl, kMaxPageBytes, false, client, &pageOk);
    // The link sits in the head: a page cut at the limit still yields it.
    const QString link = page.isEmpty() ? QString() : ExtractFaviconUrl(job.pageUrl, QString::fromUtf8(page));
    QStringList candidates;
    if (!link.isEmpty())
        candidates << link;
    candidates << SiteRoot(job.pageUrl) + QStringLiteral("favicon.ico")
               << UrlDirectory(job.pageUrl) + QStringLiteral("favicon.ico");
    // "www." before an address or a single-label host names a machine that is not there.
    const QString host = QUrl(job.pageUrl).host();
    static const QRegularExpression ipv4(QStringLiteral("^[0-9.]+$"));
    if (host.contains(QLatin1Char('.')) && !host.contains(QLatin1Char(':')) && !ipv4.match(host).hasMatch())
        candidates << QStringLiteral("http://www.") + MainDomain(job.pageUrl) + QStringLiteral("/favicon.ico");
    QStringList tried;
    for (const QString& candidate : candidates) {
        if (client.IsAborted())
            return false;
        // The same address twice gives the same answer; asking again only costs time.
        if (tried.contains(candidate))
            continue;
        tried << candidate;
        if (TryCandidate(candidate, job.iconFile, client))
            return true;
    }
    return false;
}

// Going over the limit means two things. With refuseOverLimit the result is a failure, as a
// truncated icon is useless; without it the part read so far is returned if the status was 2xx.
QByteArray TFavIconDownload::Download(const QString& url, qint64 limit, bool refuseOverLimit, THttpClient& client,
                                      bool* ok)
{
    int totalMs = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        totalMs = m_totalMs;
    }
    QByteArray body;
    bool over = false;
    QElapsedTimer started;
    started.start();
    client.SetResponseHandler([&](const THttpResult& head) {
        if (refuseOverLimit && head.ContentLength() > limit) {
            over = true;
            return false;
        }
        return true;
    });
    client.SetBodySink([&](const char* data, size_t size) {
        // An endless or dripping answer ends at the size limit or the total time.
        if (started.elapsed() > totalMs)
            return false;
        // With a limit of 100 and 90 bytes held, a block of 30 adds 10 and then stops the
        // transfer.
        const qint64 room = limit - body.size();
        if (qint64(size) > room) {
            body.append(data, int(std::max<qint64>(room, 0)));
            over = true;
            return false;
        }
        body.append(data, int(size));
        return true;
    });
    const THttpResult result = client.Get(url);
    // Both callbacks refer to locals of this method, and the caller reuses the client, so they are
    // removed before returning.
    client.SetBodySink({});
    client.SetResponseHandler({});
    *ok = result.Ok || (over && !refuseOverLimit && result.Status >= 200 && result.Status < 300);
    if (over && refuseOverLimit)
        *ok = false;
    return *ok ? body : QByteArray();
}

bool TFavIconDownload::TryCandidate(const QString& url, const QString& iconFile, THttpClient& client)
{
    bool ok = false;
    const QByteArray icon = Download(url, kMaxIconBytes, true, client, &ok);
    // The validator is copied under the lock and run outside it, so a slow check does not hold up
    // other threads.
    Validator validator;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        validator = m_validator;
    }
    if (!ok || icon.isEmpty() || !validator(icon))
        return false;
    // QSaveFile does not create missing folders, so the path has to exist before it is opened.
    QDir().mkpath(QFileInfo(iconFile).absolutePath());
    // Written beside the target and renamed over it only when complete.
    QSaveFile file(iconFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(icon) != icon.size()) {
        file.cancelWriting();
        return false;
    }
    // Success is reported only if the final rename worked, since requesters are then told that the
    // file is there.
    return file.commit();
}
