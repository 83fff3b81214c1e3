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

// Characters of the last path segment that stay as they are.
bool KeptInSegment(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || QByteArray("*@._-$!'()").contains(static_cast<char>(c));
}

QString EncodeSegment(const QString& segment)
{
    static const char hex[] = "0123456789ABCDEF";
    QString encoded;
    for (const char ch : segment.toUtf8()) {
        const auto c = static_cast<unsigned char>(ch);
        if (KeptInSegment(c)) {
            encoded += QChar(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += QChar(hex[c >> 4]);
            encoded += QChar(hex[c & 0x0F]);
        }
    }
    return encoded;
}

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
    if (!HasMultiByteChars(url))
        return url;
    const int slash = url.lastIndexOf('/');
    const QString head = url.left(slash + 1);
    const QString tail = url.mid(slash + 1);
    // The file name is escaped; a query keeps its separators, or the server would see
    // one long file name, and a fragment is never sent.
    int cut = tail.indexOf('?');
    const int hash = tail.indexOf('#');
    if (cut < 0 || (hash >= 0 && hash < cut))
        cut = hash;
    const QString segment = cut < 0 ? tail : tail.left(cut);
    QString rest = cut < 0 ? QString() : tail.mid(cut);
    const int fragment = rest.indexOf('#');
    if (fragment >= 0)
        rest.truncate(fragment);
    QByteArray asciiKept;
    for (int c = 0x21; c < 0x7F; ++c)
        asciiKept.append(static_cast<char>(c));
    return head + EncodeSegment(segment) + QString::fromLatin1(QUrl::toPercentEncoding(rest, asciiKept));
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
            break;
        ++attempts;
        PauseAfterFailure();
    }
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
    client.SetUserAgent(kUserAgent);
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
                if (!file.open(fd, mode, QFileDevice::AutoCloseHandle) || !file.seek(offset)) {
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
