#include "download/Download.h"

#include "common/HttpClient.h"
#include "common/Log.h"
#include "common/Messages.h"
#include "download/DownloadQueue.h"
#include "download/FileClaim.h"
#include "download/NewFile.h"
#include "common/Text.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>


namespace {

std::atomic<qint64> g_nextWorkerId { 1 };

// The first byte of a "bytes first-last/total" Content-Range, -1 when unreadable.
qint64 RangeStart(const QByteArray& contentRange)
{
    QByteArray text = contentRange.trimmed();
    if (!text.toLower().startsWith("bytes"))
        return -1;
    text = text.mid(5).trimmed();
    const int dash = text.indexOf('-');
    bool ok = false;
    const qint64 start = text.left(dash).trimmed().toLongLong(&ok);
    return dash > 0 && ok ? start : -1;
}

// A header value with a line break would add lines of its own to the request.
QByteArray HeaderValue(const QByteArray& value)
{
    return value.contains('\r') || value.contains('\n') || value.contains('\0') ? QByteArray() : value;
}

void LowerThisThreadsPriority()
{
    // Linux gives each thread its own nice value; the thread priorities of the scheduler
    // default policy have no lower step.
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
}

} // namespace

TDownload::TDownload(TDownloadQueue* queue, const QString& filePath, const QString& url, const TDownloadTimings& timings)
    : m_queue(queue)
    , m_filePath(filePath)
    , m_url(url)
    , m_timings(timings)
    , m_id(g_nextWorkerId.fetch_add(1))
{
}

TDownload::~TDownload()
{
    Stop();
    wait();
}

void TDownload::SetNotifyTarget(QObject* target)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_notify = target;
}

void TDownload::Stop()
{
    requestInterruption();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_running.store(false);
        if (m_client)
            m_client->Abort();
    }
    m_wake.notify_all();
}

QString TDownload::RequestAddress(const QString& url)
{
    // Engines hand addresses over encoded; a decoded one (typed, or from an older row)
    // would be refused by the client for its first space.
    const QUrl parsed(url, QUrl::TolerantMode);
    if (!parsed.isValid())
        return url;
    return QString::fromLatin1(parsed.toEncoded(QUrl::RemoveFragment));
}

QString TDownload::ProgressText(qint64 speed, qint64 position, qint64 total)
{
    return FormatFileSize(speed) + "/S " + FormatFileSize(position) + "/" + FormatFileSize(total);
}

qint64 TDownload::RoundHalfEven(double value)
{
    return static_cast<qint64>(std::nearbyint(value));
}

void TDownload::run()
{
    LowerThisThreadsPriority();
    int attempts = 0;
    while (m_running.load() && attempts < m_timings.Attempts) {
        LoadState();
        m_error.store(false);
        if (Attempt())
            return;
        ++attempts;
        PauseAfterFailure();
    }
    // Given up: the queue pauses the row, and the manager shows the failure.
    TDownloadInfo info;
    info.Url = m_url;
    info.State = StatePaused;
    info.Failed = true;
    Post(WM_DOWNLOAD_FINISHED, info);
}

void TDownload::LoadState()
{
    m_startPosition = 0;
    m_totalSize = 0;
    if (!m_queue)
        return;
    const TDownloadInfo row = m_queue->LoadDownload(m_url);
    m_startPosition = row.Position;
    m_totalSize = row.TotalSize;
}

void TDownload::PauseAfterFailure()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_wake.wait_for(guard, std::chrono::milliseconds(m_timings.RetryPauseMs), [this] { return !m_running.load(); });
}

bool TDownload::Attempt()
{
    THttpClient client;
    client.SetFollowRedirects(true);
    client.SetConnectTimeout(m_timings.ConnectTimeoutMs);
    client.SetReadTimeout(m_timings.ReadTimeoutMs);
    const QByteArray agent = HeaderValue(m_context.UserAgent);
    client.SetUserAgent(agent.isEmpty() ? QByteArray(kUserAgent) : agent);
    // A site behind a log-in serves the file only with its session and, often, the page
    // as referrer. The client sends no Cookie header to another host after a redirect.
    const QByteArray cookies = HeaderValue(m_context.Cookies);
    if (!cookies.isEmpty())
        client.SetHeader("Cookie", cookies);
    const QByteArray referrer = HeaderValue(m_context.Referrer);
    if (!referrer.isEmpty())
        client.SetHeader("Referer", referrer);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_running.load())
            return false;
        m_client = &client;
    }

    QString failure;
    qint64 offset = 0;
    QFile file(m_filePath);
    {
        // Declared before the transfer and released after the file is closed.
        TFileClaim claim(m_filePath, [this] { return m_running.load(); });
        if (claim.Held()) {
            offset = m_startPosition > 0 ? m_startPosition - 1 : 0;
            const QFileInfo existing(m_filePath);
            // A file shorter than the resume point would get a hole of zeros: start over.
            const bool resume = m_startPosition > 0 && existing.isFile() && existing.size() >= offset;
            if (!resume) {
                offset = 0;
                m_startPosition = 0;
            }
            client.SetRangeFrom(offset);
            client.SetResponseHandler([&](const THttpResult& head) {
                const bool partial = head.Status == 206;
                // A part from elsewhere in the file would be written at the wrong place.
                const QByteArray range = head.ContentRange();
                if (partial && (range.isEmpty() ? offset > 0 : RangeStart(range) != offset)) {
                    failure = QStringLiteral("the server sent another range: %1").arg(QString::fromLatin1(range));
                    return false;
                }
                if (!partial && offset > 0) {
                    // The whole file came instead of its tail.
                    offset = 0;
                    m_startPosition = 0;
                }
                QIODevice::OpenMode mode = QIODevice::Unbuffered;
                const bool fromStart = offset == 0 && (!partial || !resume);
                if (fromStart) {
                    mode |= QIODevice::WriteOnly | QIODevice::Truncate;
                } else {
                    const QFileInfo now(m_filePath);
                    if (!now.isFile() || now.size() < offset) {
                        failure = QStringLiteral("the partial file changed during the request");
                        return false;
                    }
                    mode |= QIODevice::ReadWrite;
                }
                // A link planted at the path since the download began is never followed.
                const int fd = OpenOwnFile(m_filePath, fromStart);
                if (fd < 0) {
                    failure = QString::fromLocal8Bit(std::strerror(errno));
                    return false;
                }
                // A device (a full disk is tried with one) has no position to go to.
                if (!file.open(fd, mode, QFileDevice::AutoCloseHandle) || (offset > 0 && !file.seek(offset))) {
                    failure = file.errorString();
                    return false;
                }
                // Count from the byte actually written, so that the stored position is the
                // file's length; counting from the stored position after rewinding one byte
                // would end a resumed download one byte past its size.
                m_startPosition = offset;
                m_workBegin = Clock::now();
                return true;
            });
            client.SetBodySink([&](const char* data, size_t size) {
                if (file.write(data, static_cast<qint64>(size)) == static_cast<qint64>(size))
                    return true;
                failure = file.errorString();
                return false;
            });
            client.SetProgressHandler([this](qint64 received, qint64) { ReportProgress(received); });

            const THttpResult result = client.Get(RequestAddress(m_url));
            file.close();
            if (!result.Ok && failure.isEmpty())
                failure = result.Error;
            if (result.Ok) {
                m_currentPosition = m_startPosition + result.BodyBytes;
                TDownloadInfo info;
                info.Url = m_url;
                info.Position = m_currentPosition;
                // A size nobody announced is known now: what the file holds.
                info.TotalSize = m_totalSize > 0 ? m_totalSize : offset + result.BodyBytes;
                info.State = StateFinished;
                Post(WM_DOWNLOAD_FINISHED, info);
            }
        } else {
            failure = QStringLiteral("stopped");
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_client = nullptr;
    }
    if (failure.isEmpty())
        return true;
    m_error.store(true);
    WriteLog("DownloadThread Error: " + failure);
    return false;
}

void TDownload::ReportProgress(qint64 received)
{
    if (!m_running.load() || m_error.load())
        return;
    m_currentPosition = m_startPosition + received;
    const Clock::time_point now = Clock::now();
    if (m_reported && now - m_lastReport < std::chrono::seconds(1))
        return;
    qint64 elapsed = RoundHalfEven(std::chrono::duration<double>(now - m_workBegin).count());
    if (elapsed == 0)
        elapsed = 1;
    m_lastReport = now;
    m_reported = true;
    const qint64 speed = RoundHalfEven(static_cast<double>(received) / static_cast<double>(elapsed));
    TDownloadInfo info;
    info.Url = m_url;
    info.Position = m_currentPosition;
    info.TotalSize = m_totalSize;
    info.State = StateDownloading;
    info.SpeedText = ProgressText(speed, m_currentPosition, m_totalSize);
    Post(WM_DOWNLOAD_PROGRESS, info);
}

void TDownload::Post(int messageId, const TDownloadInfo& info)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_running.load() || !m_notify)
        return;
    QCoreApplication::postEvent(m_notify,
        new PayloadEvent<TDownloadInfo>(static_cast<MessageId>(messageId), std::make_unique<TDownloadInfo>(info), m_id));
}
